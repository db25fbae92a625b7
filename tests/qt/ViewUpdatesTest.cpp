// What a handler changes reaches the widgets once, when it has run: a long load at start-up
// costs the model's own time, and the window then shows exactly the model.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "WindowHarness.h"

namespace {

// About 1 MiB of lines that each change the language again; `lines` of them after "[Main]".
void WriteAlternatingLanguages(const QDir& dir, int lines) {
    QFile config(dir.filePath("config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    QByteArray text = "[Main]\r\n";
    for (int i = 0; i < lines; ++i) text += i % 2 ? "Language=nl\r\n" : "Language=fr\r\n";
    config.write(text);
}

// Every widget shows its control's state as the model now holds it.
void VerifyWidgetsShowTheModel(const Harness& h, const TWinControl& container) {
    for (TControl* c : container.Controls()) {
        const std::string& name = c->Name;
        QWidget* w = h.find(name);
        QVERIFY2(w, name.c_str());
        QCOMPARE(w->isVisible(), c->OnView());
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            auto* shown = qobject_cast<QLabel*>(w);
            QCOMPARE(shown->text(), QString::fromStdString(label->Caption()));
            if (shown->isVisible()) QCOMPARE(shown->size(), shown->sizeHint());
        } else if (auto* button = dynamic_cast<TButton*>(c)) {
            QCOMPARE(qobject_cast<QPushButton*>(w)->text(),
                     QString::fromStdString(button->Caption()));
        } else if (auto* edit = dynamic_cast<TAdvEdit*>(c)) {
            QCOMPARE(qobject_cast<QLineEdit*>(w)->text(), QString::fromStdString(edit->Text()));
            auto* attached = h.find<QLabel>(name + "_label");
            QVERIFY2(attached, name.c_str());
            QCOMPARE(attached->text(), QString::fromStdString(edit->LabelCaption()));
            if (attached->isVisible()) QCOMPARE(attached->size(), attached->sizeHint());
        } else if (auto* memo = dynamic_cast<TMemo*>(c); memo && w->isVisible()) {
            // A memo off the screen takes its text when shown.
            QString text = QString::fromStdString(memo->Lines.Text());
            QCOMPARE(qobject_cast<QPlainTextEdit*>(w)->toPlainText(), text.replace("\r\n", "\n"));
        } else if (auto* group = dynamic_cast<TRadioGroup*>(c)) {
            for (size_t i = 0; i < group->Items.size(); ++i)
                QCOMPARE(h.find<QRadioButton>(name + "_" + std::to_string(i))->isChecked(),
                         static_cast<int>(i) == group->ItemIndex());
        }
        if (auto* inner = dynamic_cast<TWinControl*>(c)) VerifyWidgetsShowTheModel(h, *inner);
    }
}

}  // namespace

class ViewUpdatesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietOffscreenNoise(); }

    void mebibyteOfLanguageChangesShowsTheLastLanguage_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("status");
        // 1 MiB of 13-byte lines, ending on Dutch; one line fewer ends on French.
        QTest::newRow("ends on Dutch") << 80660 << 2 << QString("Orvanta: config.ini-editor");
        QTest::newRow("ends on French") << 80659 << 1
                                        << QString::fromUtf8(
                                               "Orvanta : \xC3\xA9"
                                               "diteur de config.ini");
    }

    void mebibyteOfLanguageChangesShowsTheLastLanguage() {
        QFETCH(int, lines);
        QFETCH(int, language);
        QFETCH(QString, status);
        Harness h(Boxes::Recorded, [lines](const QDir& dir) {
            QVERIFY(QFile::copy(ShippedWorkbook(), dir.filePath("traduction.xls")));
            WriteAlternatingLanguages(dir, lines);
        });
        QVERIFY(h.exposed());
        QCOMPARE(h.boxes.size(), size_t{0});
        QCOMPARE(h.form().RG_langue.ItemIndex(), language);
        QCoreApplication::processEvents();

        VerifyWidgetsShowTheModel(h, h.form());
        QVERIFY(h.find("AdvComboBox1")->isVisible());
        QCOMPARE(h.find<QLabel>("AdvComboBox1_label")->text(),
                 QString("How many Davavi instruments?"));
        QCOMPARE(h.find<QLabel>("Label6")->text(), status);
    }

    void handlerWritesEachWidgetOnceWhenItHasRun() {
        Harness h;
        QVERIFY(h.exposed());
        h.form().Instr_panel.SetVisible(true);
        auto* status = h.find<QLabel>("Label6");
        auto* prefix = h.find<QLabel>("Prefix_edit_label");
        QVERIFY(prefix->isVisible());
        const QString statusBefore = status->text();
        EventCounter statusSizes(status, QEvent::Resize);
        EventCounter prefixSizes(prefix, QEvent::Resize);

        QString shownMidway;
        Application->Dispatch([&] {
            for (int i = 0; i < 50; ++i) {
                const bool longer = i % 2 == 0;
                h.form().Label6.SetCaption(longer ? "File config.ini NOT exists yet, really"
                                                  : "File config.ini exists");
                h.form().Prefix_edit.SetLabelCaption(longer ? "Prefix: a much longer caption"
                                                            : "Prefix");
                h.form().Prefix_edit.SetText(std::to_string(i));
            }
            shownMidway = status->text();
        });

        QCOMPARE(shownMidway, statusBefore);
        QCOMPARE(status->text(), QString("File config.ini exists"));
        QCOMPARE(prefix->text(), QString("Prefix"));
        QCOMPARE(h.find<QLineEdit>("Prefix_edit")->text(), QString("49"));
        QCOMPARE(statusSizes.count, 1);
        QCOMPARE(prefixSizes.count, 1);
        VerifyWidgetsShowTheModel(h, h.form());
    }

    void repaintInsideAHandlerDrawsWhatItHasChangedSoFar() {
        Harness h;
        QVERIFY(h.exposed());
        auto* hint = h.find<QLabel>("Label2");
        bool shownAtRepaint = false;
        QString textAtRepaint;
        Application->Dispatch([&] {
            h.form().Label2.SetCaption("Attendez");
            h.form().Label2.SetVisible(true);
            h.form().Label2.Repaint();
            shownAtRepaint = hint->isVisible();
            textAtRepaint = hint->text();
            h.form().Label6.SetCaption("later");
        });
        QVERIFY(shownAtRepaint);
        QCOMPARE(textAtRepaint, QString("Attendez"));
        QCOMPARE(hint->size(), hint->sizeHint());
        QCOMPARE(h.find<QLabel>("Label6")->text(), QString("later"));
    }

    void modalBoxInsideAHandlerShowsTheWindowAsItStands() {
        Harness h;
        QVERIFY(h.exposed());
        SetMessageBoxFunc(qtview::ShowQtMessageBox);
        BoxAnswer answer;
        QString statusWhileOpen;
        answer.whileOpen = [&] { statusWhileOpen = h.find<QLabel>("Label6")->text(); };
        answer.Arm();
        Application->Dispatch([&] {
            h.form().Label6.SetCaption("config.ini correctly saved ;-)");
            ShowMessage("config.ini correctly saved ;-)");
        });
        QVERIFY(answer.seen);
        QCOMPARE(statusWhileOpen, QString("config.ini correctly saved ;-)"));
    }
};

QTEST_MAIN(ViewUpdatesTest)
#include "ViewUpdatesTest.moc"
