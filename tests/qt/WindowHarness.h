#pragma once
// One real window per test: built by the Qt driver in a fresh temporary current directory and
// shown offscreen. Message boxes and pauses are recorded and return at once unless a test asks
// for the real boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "controls/Forms.h"
#include "form/Unit1.h"
#include "qt/FormView.h"
#include "qt/QtApplicationDriver.h"
#include "rtl/SysUtils.h"

// Readable failures for the model's texts.
namespace QTest {
template <>
inline char* toString(const std::string& text) {
    return qstrdup(text.c_str());
}
template <>
inline char* toString(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += "[" + line + "]";
    return qstrdup(joined.c_str());
}
}  // namespace QTest

struct RecordedBox {
    TMsgKind kind;
    std::string caption;
    std::string text;
};

// Lines that the offscreen platform prints for requests it cannot honour.
inline void QuietOffscreenNoise() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            for (const char* noise : {"This plugin does not support raise()",
                                      "This plugin does not support grabbing the keyboard",
                                      "This plugin does not support propagateSizeHints()"})
                if (message.contains(noise)) return;
            if (previous) previous(type, context, message);
        });
}

// The translation workbook that ships with the tool.
inline QString ShippedWorkbook() {
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/../data/traduction.xls");
}

// Counts the events of one kind that a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* w, QEvent::Type type) : type_(type) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

enum class Boxes { Recorded, Real };

class Harness {
public:
    // `prepare` runs in the working folder before the window is created.
    explicit Harness(Boxes boxKind = Boxes::Recorded,
                     const std::function<void(const QDir&)>& prepare = {}) {
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        Unit1Initialization();
        rtl::SetSleepFunc([this](unsigned ms) { pauses.push_back(ms); });
        if (boxKind == Boxes::Real)
            SetMessageBoxFunc(qtview::ShowQtMessageBox);
        else
            SetMessageBoxFunc(
                [this](TMsgKind kind, const std::string& caption, const std::string& text) {
                    boxes.push_back({kind, caption, text});
                });
        if (prepare) prepare(QDir::current());
        app_.SetDriver(&driver_);
        app_.Initialize();
        app_.MainFormOnTaskBar = true;
        app_.CreateForm(Form1);
        driver_.Show(*Form1);
    }

    ~Harness() {
        SetMessageBoxFunc({});
        rtl::SetSleepFunc({});
        QDir::setCurrent(previousDir_);
        Unit1Initialization();
    }

    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    TForm1& form() const { return *Form1; }
    qtview::FormView& view() const { return *driver_.View(*Form1); }
    QMainWindow* window() const { return view().Window(); }
    QWidget* surface() const { return view().Surface(); }
    bool exposed() const { return QTest::qWaitForWindowExposed(window()); }
    QString folder() const { return QDir::current().path(); }

    template <class W = QWidget>
    W* find(const std::string& name) const {
        return window()->findChild<W*>(QString::fromStdString(name));
    }

    // The model's control of that name, anywhere in the window.
    TControl* control(const std::string& name) const { return Search(form(), name); }

    // The user picks a language with the mouse.
    void chooseLanguage(int index) const {
        auto* item = find<QWidget>("RG_langue_" + std::to_string(index));
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
    }

    // The user types a count into the count box, replacing its text.
    void typeCount(const QString& text) const {
        QWidget* box = find("AdvComboBox1");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }

    std::vector<RecordedBox> boxes;
    std::vector<unsigned> pauses;

private:
    static TControl* Search(const TWinControl& container, const std::string& name) {
        for (TControl* c : container.Controls()) {
            if (c->Name == name) return c;
            if (auto* inner = dynamic_cast<TWinControl*>(c))
                if (TControl* found = Search(*inner, name)) return found;
        }
        return nullptr;
    }

    QTemporaryDir dir_;
    QString previousDir_;
    // The driver goes first: its views must not outlive the forms the application owns.
    TApplication app_;
    qtview::QtApplicationDriver driver_;
};

// Answers the next modal box after `openFor` ms with its "OK", recording what it showed.
struct BoxAnswer {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool seen = false;
    std::function<void()> whileOpen;  // runs once the box has been open for `openFor` ms

    void Arm(int openFor = 0) {
        QTimer::singleShot(10, [this, openFor] { Poll(openFor); });
    }

private:
    void Poll(int openFor) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this, openFor] { Poll(openFor); });
            return;
        }
        QTimer::singleShot(openFor, box, [this, box] {
            seen = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            if (whileOpen) whileOpen();
            box->buttons().front()->click();
        });
    }
};
