#pragma once
// The window model's base classes: plain fields plus the operations and event rules the
// handlers rely on. A control works the same with or without a view peer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// 32-bit colour 0x00BBGGRR; a top byte of 0xFF names a system colour by its low byte.
using TColor = uint32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clLime = 0x0000FF00;  // 65280
inline constexpr TColor clYellow = 0x0000FFFF;
inline constexpr TColor clRed = 0x000000FF;  // 255

struct TFont {
    std::string Name = "Tahoma";
    int Size = 8;  // points
    bool Bold = false;
};

// What changed in a control, for its peer to show.
enum class TChange {
    Visible,
    Caption,
    Text,
    Color,
    LabelCaption,
    Lines,
    Font,
    Height,
    ItemIndex,
    Checked,
    Cell,  // col, row given
    RowCount,
    ColCount,
    ColWidth,  // col given
    Repaint,
};

// Implemented by the toolkit binding: shows the model's state on the screen.
class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    virtual void Changed(TChange what, int col, int row) = 0;
};

class TWinControl;

class TControl : public TObject {
public:
    explicit TControl(std::string name) : Name(std::move(name)) {}

    std::string Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TFont Font;
    std::string Hint;
    bool ShowHint = false;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // On view only while its own flag is on and every container around it is on view.
    bool OnView() const;

    void SetHeight(int height);
    void SetFontSize(int size);
    // Draws the control at once, before the handler goes on.
    void Repaint() { Notify(TChange::Repaint); }

    TControlPeer* Peer() const { return peer_; }
    void SetPeer(TControlPeer* peer) { peer_ = peer; }

protected:
    void Notify(TChange what, int col = -1, int row = -1) const {
        if (peer_) peer_->Changed(what, col, row);
    }

private:
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    TControlPeer* peer_ = nullptr;
};

// A control that holds others, in their stored order (later ones stand in front).
class TWinControl : public TControl {
public:
    using TControl::TControl;
    const std::vector<TControl*>& Controls() const { return controls_; }

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};
