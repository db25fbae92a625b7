// Start-up as the user meets it: the window built by the Qt driver, the creation handler, the
// standard error box and the timer around them.
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "WindowHarness.h"

namespace {

const char* const kWarningLine1 =
    "        WARNING!!! Open app only on the destination machine and on the dedicated disk.";
const char* const kWarningLine2 = "                                   (check instructions)";

// Widgets on the screen must be exactly the controls that are on view in the model.
void VerifyOnViewMatchesModel(const Harness& h, const TWinControl& container) {
    for (TControl* c : container.Controls()) {
        QWidget* w = h.find(c->Name);
        QVERIFY2(w, c->Name.c_str());
        QCOMPARE(w->isVisible(), c->OnView());
        if (auto* inner = dynamic_cast<TWinControl*>(c)) VerifyOnViewMatchesModel(h, *inner);
    }
}

// Only the status line, "config.ini preparation: ", the language choice, the preview and
// "Reduce" are on view, with the menu bar.
void VerifyStartStage(const Harness& h) {
    QStringList onView;
    for (QWidget* w : h.surface()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) onView << w->objectName();
    onView.sort();
    QCOMPARE(onView, QStringList({"Button5", "Label6", "Label7", "Memo2", "RG_langue"}));
    VerifyOnViewMatchesModel(h, h.form());
    QVERIFY(h.window()->menuBar()->isVisible());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!h.find<QRadioButton>("RG_langue_" + std::to_string(i))->isChecked());
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietOffscreenNoise(); }

    void missingWorkbookShowsTheErrorBoxAndTheWindowStillOpens() {
        // A "config.ini" beside the missing workbook is not even looked at.
        Harness h(Boxes::Recorded, [](const QDir& dir) {
            QFile config(dir.filePath("config.ini"));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write("[Main]\r\nLanguage=fr\r\n");
        });
        QVERIFY(h.exposed());

        QCOMPARE(h.boxes.size(), size_t{1});
        QCOMPARE(h.boxes[0].kind, TMsgKind::Error);
        const std::string path = QDir::current().absoluteFilePath("traduction.xls").toStdString();
        QCOMPARE(h.boxes[0].text,
                 "Impossible d'ouvrir le fichier \"" + path + "\". No such file or directory.");
        QCOMPARE(h.boxes[0].caption, Application->Title);

        QVERIFY(h.window()->isVisible());
        QCOMPARE(h.find<QLabel>("Label6")->text(), QString());
        auto* memo = h.find<QPlainTextEdit>("Memo2");
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(memo->height(), 65);
        QCOMPARE(h.form().Memo2.Font.Size, 8);
        QCOMPARE(memo->font().pixelSize(), 13);  // Courier's smallest size, 10 pt
        QCOMPARE(h.form().RG_langue.ItemIndex(), -1);
        VerifyStartStage(h);
    }

    void shippedWorkbookStartsWithTheWarning_data() {
        QTest::addColumn<bool>("configIsFolder");
        QTest::newRow("no config.ini") << false;
        QTest::newRow("a folder named config.ini") << true;
    }

    void shippedWorkbookStartsWithTheWarning() {
        QFETCH(bool, configIsFolder);
        Harness h(Boxes::Recorded, [configIsFolder](const QDir& dir) {
            QVERIFY(QFile::copy(ShippedWorkbook(), dir.filePath("traduction.xls")));
            if (configIsFolder) QVERIFY(dir.mkdir("config.ini"));
        });
        QVERIFY(h.exposed());
        QCOMPARE(h.boxes.size(), size_t{0});

        QCOMPARE(h.find<QLabel>("Label6")->text(), QString("File config.ini NOT exists yet"));
        auto* memo = h.find<QPlainTextEdit>("Memo2");
        QCOMPARE(h.form().Memo2.Lines.Lines(),
                 (std::vector<std::string>{kWarningLine1, kWarningLine2}));
        QCOMPARE(memo->toPlainText(), QString(kWarningLine1) + "\n" + kWarningLine2 + "\n");
        QCOMPARE(h.form().Memo2.Font.Size, 18);
        QCOMPARE(memo->font().pixelSize(), 20);  // Courier's largest size, 15 pt
        QCOMPARE(memo->height(), 65);
        // The warning reads whole in the small preview: its first line on one row, the second
        // below it, both inside the memo.
        QCOMPARE(memo->document()->findBlockByNumber(0).layout()->lineCount(), 1);
        const QTextBlock second = memo->document()->findBlockByNumber(1);
        QCOMPARE(second.layout()->lineCount(), 1);
        const QRectF shown = memo->viewport()->rect();
        QVERIFY(shown.contains(memo->cursorRect(QTextCursor(second)).bottomLeft()));
        VerifyStartStage(h);
    }

    void errorBoxIsAModalBoxWithErrorIconAndOk() {
        BoxAnswer answer;
        answer.Arm();
        Harness h(Boxes::Real);
        QVERIFY(answer.seen);
        QCOMPARE(answer.icon, QMessageBox::Critical);
        QCOMPARE(answer.buttons, QStringList{"OK"});
        QCOMPARE(answer.title, QString::fromStdString(Application->Title));
        QVERIFY(answer.text.startsWith("Impossible d'ouvrir le fichier \""));
        QVERIFY(answer.text.endsWith("traduction.xls\". No such file or directory."));
        QVERIFY(h.exposed());
    }

    void timerTicksWhileAMessageBoxIsOpen() {
        BoxAnswer creationError;
        creationError.Arm();
        Harness h(Boxes::Real);
        QVERIFY(creationError.seen);

        int ticks = 0;
        h.form().Timer1.OnTimer = [&ticks](TObject*) { ++ticks; };
        h.window()->findChild<QTimer*>("Timer1")->setInterval(20);

        BoxAnswer instructions;
        int ticksWhileOpen = -1;
        int ticksAtOpen = 0;
        instructions.whileOpen = [&] { ticksWhileOpen = ticks - ticksAtOpen; };
        QTimer::singleShot(0, [&] { ticksAtOpen = ticks; });
        instructions.Arm(300);
        h.window()->findChild<QAction*>("Instructions1")->trigger();

        QVERIFY(instructions.seen);
        QCOMPARE(instructions.icon, QMessageBox::NoIcon);
        QCOMPARE(instructions.buttons, QStringList{"OK"});
        QVERIFY(instructions.text.startsWith(" !!! Run this applicatin"));
        QVERIFY2(ticksWhileOpen > 0, "no tick ran while the box was open");
    }

    void timerNeverTicksInsideAHandlerOrItsPause() {
        Harness h;
        QVERIFY(h.exposed());
        rtl::SetSleepFunc({});  // the real pause
        h.window()->findChild<QTimer*>("Timer1")->setInterval(20);
        int ticks = 0;
        int ticksInside = 0;
        bool inside = false;
        h.form().Timer1.OnTimer = [&](TObject*) {
            ++ticks;
            if (inside) ++ticksInside;
        };
        auto countHandler = h.form().AdvComboBox1.OnChange;
        h.form().AdvComboBox1.OnChange = [&](TObject* sender) {
            inside = true;
            countHandler(sender);
            inside = false;
        };

        h.chooseLanguage(0);
        QElapsedTimer clock;
        clock.start();
        h.typeCount("1");
        QVERIFY(clock.elapsed() >= 500);
        QVERIFY(h.find("Instr_panel")->isVisible());
        QTRY_VERIFY(ticks > 0);
        QCOMPARE(ticksInside, 0);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
