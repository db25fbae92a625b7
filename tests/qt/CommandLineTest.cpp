// The tool reads no command line: Qt's own options given to the program (-reverse, -style,
// -qwindowtitle) leave the application and its window as designed.
#include <QStyle>
#include <QWindow>
#include <vector>

#include "WindowHarness.h"
#include "qt/ToolkitArguments.h"

namespace {

QString programName;

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietOffscreenNoise(); }

    void qtSeesTheProgramNameAlone() {
        QCOMPARE(QCoreApplication::arguments(), QStringList{programName});
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY2(QApplication::style()->name().compare("windows", Qt::CaseInsensitive) != 0,
                 qPrintable(QApplication::style()->name()));
    }

    void windowKeepsItsCaptionAndDirection() {
        Harness h;
        QVERIFY(h.exposed());
        QCOMPARE(h.window()->windowTitle(), QString("Orvanta"));
        QCOMPARE(h.window()->windowHandle()->title(), QString("Orvanta"));
        QCOMPARE(h.window()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(h.find("RG_langue")->layoutDirection(), Qt::LeftToRight);
    }
};

int main(int argc, char** argv) {
    // What a user might type after the program's name; only the name may reach Qt.
    std::vector<std::string> typed = {argv[0],       "-reverse", "-qwindowtitle",
                                      "Hijacked",    "-style",   "windows",
                                      "-stylesheet", "none.qss", "-widgetcount"};
    std::vector<char*> given;
    for (std::string& word : typed) given.push_back(word.data());
    given.push_back(nullptr);
    programName = QString::fromLocal8Bit(argv[0]);
    qtview::ToolkitArguments toolkit(static_cast<int>(typed.size()), given.data());
    QApplication app(toolkit.Count(), toolkit.Values());
    CommandLineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandLineTest.moc"
