#include "qt/Look.h"

#include <QGuiApplication>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace qtview {

namespace {

struct SystemColor {
    uint8_t index;  // the low byte of a system colour value
    QPalette::ColorRole role;
};

constexpr SystemColor kSystemColors[] = {
    {1, QPalette::Window},           {4, QPalette::Window},       {5, QPalette::Base},
    {7, QPalette::WindowText},       {8, QPalette::Text},         {13, QPalette::Highlight},
    {14, QPalette::HighlightedText}, {15, QPalette::Button},      {16, QPalette::Dark},
    {18, QPalette::ButtonText},      {20, QPalette::Light},       {21, QPalette::Shadow},
    {22, QPalette::Midlight},        {23, QPalette::ToolTipText}, {24, QPalette::ToolTipBase},
};

// Faces metrically close to the design's, in order of preference: the labels of the settings
// fields are laid out right-aligned against their fields and must fit in front of them.
void InstallSubstitutes() {
    static const bool installed = [] {
        QFont::insertSubstitutions("Tahoma",
                                   {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"});
        QFont::insertSubstitutions(
            "Courier", {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"});
        return true;
    }();
    (void)installed;
}

}  // namespace

QColor ToQColor(TColor color) {
    if (color == clNone) return {};
    // The application's palette, not a widget's: a widget's own may hold an earlier colour.
    const QPalette palette = QGuiApplication::palette();
    if ((color >> 24) == 0xFF) {
        const auto index = static_cast<uint8_t>(color & 0xFF);
        for (const SystemColor& s : kSystemColors)
            if (s.index == index) return palette.color(s.role);
        return palette.color(QPalette::Window);
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void ShowColor(QWidget* widget, QPalette::ColorRole role, TColor color) {
    QPalette palette = widget->palette();
    const QColor shown = ToQColor(color);
    palette.setColor(role, shown.isValid() ? shown : QGuiApplication::palette().color(role));
    widget->setPalette(palette);
}

int PointsToPixels(int points) {
    return (points * 96 + 36) / 72;
}

int ShownPoints(const TFont& font) {
    if (font.Name != "Courier") return font.Size;
    // Courier is a bitmap face made in 10, 12 and 15 pt only, and a size it lacks shows in the
    // nearest one below (the smallest for smaller sizes): the preview was laid out for that, so
    // the 18 pt start-up warning keeps its first line on one row of the 65-pixel memo.
    int shown = 10;
    for (int made : {12, 15})
        if (made <= font.Size) shown = made;
    return shown;
}

QFont ToQFont(const TFont& font) {
    // One QFont per distinct font, shared by every widget that shows it, so the face is
    // matched once and not again for each widget.
    struct Made {
        TFont font;
        QFont shown;
    };
    static auto& made = *new std::vector<Made>;  // lives to the end, like the font cache
    for (const Made& m : made)
        if (m.font.Name == font.Name && m.font.Size == font.Size && m.font.Bold == font.Bold)
            return m.shown;
    InstallSubstitutes();
    QFont f(QString::fromStdString(font.Name));
    f.setStyleHint(font.Name == "Courier" ? QFont::TypeWriter : QFont::SansSerif);
    f.setPixelSize(PointsToPixels(ShownPoints(font)));
    f.setBold(font.Bold);
    made.push_back({font, f});
    return f;
}

}  // namespace qtview
