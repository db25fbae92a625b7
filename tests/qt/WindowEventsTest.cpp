// What the user's actions do through the real widgets, and what code writes do to them: user
// actions reach the model by its rules, code writes show at once and never come back as user
// actions.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>

#include "WindowHarness.h"

namespace {

// Counts the runs of a model event, around whatever was bound to it.
struct RunCounter {
    explicit RunCounter(TNotifyEvent& event) : bound(event) {
        TNotifyEvent inner = event;
        event = [this, inner](TObject* sender) {
            ++runs;
            if (inner) inner(sender);
        };
    }
    TNotifyEvent& bound;
    int runs = 0;
};

// A turn of the mouse wheel over the widget, delivered as the window system delivers it: to
// the widget under the pointer, which may pass it on to its parents.
void TurnWheel(QWidget* under, int angleDelta) {
    const QPointF at = QRectF(under->rect()).center();
    QWheelEvent event(at, under->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // As QTest delivers its mouse events: sendEvent would take the event for the program's own.
    QApplication::instance()->notify(under, &event);
}

const char* const kEnglish =
    " !!! Run this applicatin on destination machine and disk !!!\r\n"
    " Need to be on local network and same as Davavi instruments.\r\n"
    " Davavi need to be configured to produce trace files (.tra)";
const char* const kFrench =
    "!!! Ex\xC3\xA9"
    "cutez cette application sur la machine et le disque de destination !!!\r\n"
    "Doit \xC3\xAA"
    "tre sur le r\xC3\xA9"
    "seau local et identique aux instruments Davavi.\r\n"
    "Davavi doit \xC3\xAA"
    "tre configur\xC3\xA9 pour produire des fichiers de trace (.tra).";
const char* const kDutch =
    "!!! Voer deze applicatie uit op de doelmachine en -schijf !!! \r\n"
    " Moet zich op hetzelfde lokale netwerk bevinden als de Davavi-instrumenten.\r\n"
    " Davavi moet geconfigureerd zijn om tracebestanden (.tra) te produceren.";

}  // namespace

class WindowEventsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietOffscreenNoise(); }

    void instructionsBoxSpeaksTheChosenLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("none chosen") << -1 << QByteArray(kEnglish);
        QTest::newRow("English") << 0 << QByteArray(kEnglish);
        QTest::newRow("Français") << 1 << QByteArray(kFrench);
        QTest::newRow("Nederlands") << 2 << QByteArray(kDutch);
    }

    void instructionsBoxSpeaksTheChosenLanguage() {
        QFETCH(int, language);
        QFETCH(QByteArray, text);
        Harness h;
        QVERIFY(h.exposed());
        if (language >= 0) h.chooseLanguage(language);
        h.boxes.clear();
        h.window()->findChild<QAction*>("Instructions1")->trigger();
        QCOMPARE(h.boxes.size(), size_t{1});
        QCOMPARE(h.boxes[0].kind, TMsgKind::Information);
        QCOMPARE(h.boxes[0].caption, Application->Title);
        QCOMPARE(QByteArray::fromStdString(h.boxes[0].text), text);
    }

    void reduceTogglesThePreviewHeight() {
        Harness h;
        QVERIFY(h.exposed());
        QWidget* memo = h.find("Memo2");
        for (int expected : {745, 65, 745}) {
            QTest::mouseClick(h.find("Button5"), Qt::LeftButton);
            QCOMPARE(h.form().Memo2.Height, expected);
            QCOMPARE(memo->height(), expected);
        }
        // A double click on the window's own surface brings it back, and leaves 65 at 65.
        const QPoint bare(1500, 300);
        QCOMPARE(h.surface()->childAt(bare), nullptr);
        for (int i = 0; i < 2; ++i) {
            QTest::mouseDClick(h.surface(), Qt::LeftButton, {}, bare);
            QCOMPARE(memo->height(), 65);
        }
    }

    void doubleClickOnAControlIsNotTheWindows_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("label") << "Label7";
        QTest::newRow("radio group frame") << "RG_langue";
        QTest::newRow("radio item") << "RG_langue_1";
        QTest::newRow("preview memo") << "Memo2";
    }

    void doubleClickOnAControlIsNotTheWindows() {
        QFETCH(QString, control);
        Harness h;
        QVERIFY(h.exposed());
        h.form().Memo2.SetHeight(745);
        QWidget* target = h.find(control.toStdString());
        QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(h.form().Memo2.Height, 745);
        QCOMPARE(h.find("Memo2")->height(), 745);
    }

    void hiddenButtonsCannotBeClicked() {
        Harness h;
        QVERIFY(h.exposed());
        // Button3's own flag is on, but the settings panel around it is hidden.
        h.form().Button3.SetVisible(true);
        for (const char* name : {"Button4", "Button3", "Button1", "Button2", "Button6"}) {
            auto* button = dynamic_cast<TButton*>(h.control(name));
            RunCounter clicks(button->OnClick);
            h.find<QPushButton>(name)->click();
            QVERIFY2(clicks.runs == 0, name);
        }
        RunCounter reduce(h.form().Button5.OnClick);
        h.find<QPushButton>("Button5")->click();
        QCOMPARE(reduce.runs, 1);
    }

    void countBoxRunsItsHandlerForTheUserOnly() {
        Harness h;
        QVERIFY(h.exposed());
        RunCounter changes(h.form().AdvComboBox1.OnChange);
        h.chooseLanguage(0);
        auto* box = h.find<QComboBox>("AdvComboBox1");
        QVERIFY(box->isVisible());

        h.typeCount("2");
        QCOMPARE(changes.runs, 1);
        QCOMPARE(h.form().AdvComboBox1.Text(), "2");
        QCOMPARE(n_instr, 2);
        QCOMPARE(h.pauses, std::vector<unsigned>{500});
        QVERIFY(h.find("Instr_panel")->isVisible());
        QCOMPARE(h.find<QTableView>("Com_Grid")->model()->rowCount(), 5);

        // Neither Enter nor the focus leaving the box is a change or a choice.
        QTest::keyClick(box, Qt::Key_Return);
        h.find("Prefix_edit")->setFocus();
        QTest::mouseClick(h.find("Prefix_edit"), Qt::LeftButton);
        QCOMPARE(changes.runs, 1);

        // A write from code shows and runs nothing, also when the focus then leaves the box.
        h.form().AdvComboBox1.SetText("3");
        QCOMPARE(box->currentText(), QString("3"));
        box->setFocus();
        h.find("Prefix_edit")->setFocus();
        QCOMPARE(changes.runs, 1);
        QCOMPARE(n_instr, 2);

        // A choice from the list, here with the keyboard, is the user's.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(changes.runs, 2);
        QCOMPARE(h.form().AdvComboBox1.Text(), "4");
        QCOMPARE(n_instr, 4);

        // A text that is no number reaches the standard error box, and the loop goes on.
        h.boxes.clear();
        h.typeCount("x");
        QCOMPARE(changes.runs, 3);
        QCOMPARE(h.boxes.size(), size_t{1});
        QCOMPARE(h.boxes[0].kind, TMsgKind::Error);
        QCOMPARE(h.boxes[0].text, "''x'' n'est pas une valeur enti\xC3\xA8re valide.");
        h.typeCount("1");
        QCOMPARE(n_instr, 1);
    }

    // A stray turn of the wheel over the count box is no choice from its list: it would pause
    // the window and write placeholders over every folder typed in the grid.
    void wheelChangesTheCountOnlyWhenTheBoxHasTheFocus() {
        Harness h;
        QVERIFY(h.exposed());
        h.chooseLanguage(0);
        h.typeCount("1");
        h.form().Com_Grid.SetCells(1, 1, "/srv/trace");
        RunCounter changes(h.form().AdvComboBox1.OnChange);
        const size_t pausesBefore = h.pauses.size();
        auto* box = h.find<QComboBox>("AdvComboBox1");
        QWidget* elsewhere = h.find("Prefix_edit");
        elsewhere->setFocus();

        for (QWidget* under : {static_cast<QWidget*>(box->lineEdit()), static_cast<QWidget*>(box)})
            for (int delta : {-120, 120}) {
                TurnWheel(under, delta);
                QCOMPARE(changes.runs, 0);
                QCOMPARE(box->currentText(), QString("1"));
                QVERIFY(!box->hasFocus());
                QVERIFY(elsewhere->hasFocus());
            }
        QCOMPARE(h.form().AdvComboBox1.Text(), "1");
        QCOMPARE(n_instr, 1);
        QCOMPARE(h.pauses.size(), pausesBefore);
        QCOMPARE(h.form().Com_Grid.Cells(1, 1), "/srv/trace");

        // Clicked into first, the box takes the wheel as a choice from its list.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QVERIFY(box->hasFocus());
        TurnWheel(box->lineEdit(), -120);
        QCOMPARE(changes.runs, 1);
        QCOMPARE(h.form().AdvComboBox1.Text(), "2");
        QCOMPARE(n_instr, 2);
        TurnWheel(box, 120);
        QCOMPARE(changes.runs, 2);
        QCOMPARE(h.form().AdvComboBox1.Text(), "1");
        QCOMPARE(n_instr, 1);
    }

    void labelRepaintsBeforeThePause() {
        Harness h;
        QVERIFY(h.exposed());
        EventCounter hint(h.find("Label2"), QEvent::Paint);
        int paintsAtPause = -1;
        rtl::SetSleepFunc([&](unsigned) { paintsAtPause = hint.count; });
        h.chooseLanguage(0);
        h.typeCount("1");
        QVERIFY(paintsAtPause > 0);
    }

    void radioGroupsTakeChoicesOfOtherItemsOnly() {
        Harness h;
        QVERIFY(h.exposed());
        RunCounter language(h.form().RG_langue.OnClick);
        h.chooseLanguage(1);
        QCOMPARE(language.runs, 1);
        QCOMPARE(h.form().RG_langue.ItemIndex(), 1);
        h.chooseLanguage(1);
        QCOMPARE(language.runs, 1);
        QVERIFY(h.find<QRadioButton>("RG_langue_1")->isChecked());

        // Code writes show at once; -1 clears every item and runs nothing.
        h.form().RG_langue.SetItemIndex(2);
        QCOMPARE(language.runs, 2);
        QVERIFY(h.find<QRadioButton>("RG_langue_2")->isChecked());
        QVERIFY(!h.find<QRadioButton>("RG_langue_1")->isChecked());
        h.form().RG_langue.SetItemIndex(-1);
        QCOMPARE(language.runs, 2);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!h.find<QRadioButton>("RG_langue_" + std::to_string(i))->isChecked());
    }

    void checkBoxFollowsClicksAndCode() {
        Harness h;
        QVERIFY(h.exposed());
        h.form().Instr_panel.SetVisible(true);
        auto* box = h.find<QCheckBox>("CheckBox1");
        QCOMPARE(box->text(), QString("Glims?"));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(h.form().CheckBox1.Checked());
        QVERIFY(box->isChecked());
        h.form().CheckBox1.SetChecked(false);
        QVERIFY(!box->isChecked());
    }

    void editsTakeTypingAndShowCodeWrites() {
        Harness h;
        QVERIFY(h.exposed());
        h.form().Instr_panel.SetVisible(true);
        auto* edit = h.find<QLineEdit>("Prefix_edit");
        QCOMPARE(edit->text(), QString("UP"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "X ");
        QCOMPARE(h.form().Prefix_edit.Text(), "UPX ");

        h.form().Prefix_edit.SetText("\xC3\xA9t\xC3\xA9");
        QCOMPARE(edit->text(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));

        // A text longer than a line edit's usual cap survives the user's editing whole.
        const std::string longPath(40000, 'p');
        h.form().ImageDest.SetText(longPath);
        auto* wide = h.find<QLineEdit>("ImageDest");
        wide->setFocus();
        QTest::keyClick(wide, Qt::Key_End);
        QTest::keyClick(wide, Qt::Key_Q);
        QCOMPARE(h.form().ImageDest.Text(), longPath + "q");
    }

    void previewTakesTypingAsLines() {
        Harness h;
        QVERIFY(h.exposed());
        h.chooseLanguage(0);
        auto* memo = h.find<QPlainTextEdit>("Memo2");
        QCOMPARE(memo->toPlainText(), QString("[Main]\n"));
        QCOMPARE(memo->font().pixelSize(), 13);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, "Prefix=UP");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "Cycle=30");
        QCOMPARE(h.form().Memo2.Lines.Lines(),
                 (std::vector<std::string>{"[Main]", "Prefix=UP", "Cycle=30"}));
        QCOMPARE(h.form().Memo2.Lines.Text(), "[Main]\r\nPrefix=UP\r\nCycle=30\r\n");

        h.form().Memo2.Clear();
        h.form().Memo2.Lines.Append("a");
        QCOMPARE(memo->toPlainText(), QString("a\n"));
        QCOMPARE(h.form().Memo2.Lines.Lines(), std::vector<std::string>{"a"});
    }

    // "Validez" puts a value of millions of characters without a blank, from a hostile
    // "config.ini", into the preview. Searching each row of it for a blank to break at took
    // time that grows with the square of its length (half a minute for 2 MB); such a line is
    // wrapped anywhere, and ordinary texts still break at their blanks.
    void previewWrapsAHugeLineAnywhere() {
        Harness h;
        QVERIFY(h.exposed());
        auto* memo = h.find<QPlainTextEdit>("Memo2");
        QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        h.form().Memo2.Clear();
        h.form().Memo2.Lines.Append("[Main]");
        h.form().Memo2.Lines.Append("Prefix=" + std::string(1000000, 'y'));
        QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(memo->toPlainText().size(), 1000015);

        h.form().Memo2.Clear();
        h.form().Memo2.Lines.Append("[Main]");
        QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(memo->toPlainText(), QString("[Main]\n"));
    }

    void gridShowsTheModelAndTakesEditsOfFreeCells() {
        Harness h;
        QVERIFY(h.exposed());
        h.chooseLanguage(0);
        h.typeCount("2");
        auto* view = h.find<QTableView>("Com_Grid");
        QAbstractItemModel* cells = view->model();
        QCOMPARE(cells->rowCount(), 5);
        QCOMPARE(cells->columnCount(), 3);
        QCOMPARE(cells->index(3, 0).data().toString(), QString("tra Davavi 2"));
        QCOMPARE(cells->index(4, 1).data().toString(), QString("images Davavi 2 path"));
        QCOMPARE(view->rowHeight(1), 16);

        h.form().Com_Grid.SetColWidths(1, 1000);
        QCOMPARE(view->columnWidth(1), 1000);
        h.form().Com_Grid.SetCells(1, 2, "/srv/images");
        QCOMPARE(cells->index(2, 1).data().toString(), QString("/srv/images"));

        // The user edits free cells in place, never the fixed row and column.
        QVERIFY(cells->flags(cells->index(1, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(cells->flags(cells->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!(cells->flags(cells->index(1, 0)) & Qt::ItemIsEditable));
        view->setCurrentIndex(cells->index(1, 1));
        view->edit(cells->index(1, 1));
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "/srv/trace");
        const QPointer<QLineEdit> closing(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // The item view closes the editor on its next turn of the loop; the text stays.
        QTRY_VERIFY(!closing);
        QCOMPARE(h.form().Com_Grid.Cells(1, 1), "/srv/trace");
        QCOMPARE(cells->index(1, 1).data().toString(), QString("/srv/trace"));
    }

    // The folder checks test what a path cell holds while the user types, before the editor
    // is closed: the status colour and "Validez" follow the typing.
    void typingInAGridCellReachesTheCellStoreAtOnce() {
        Harness h;
        QVERIFY(h.exposed());
        h.chooseLanguage(0);
        h.typeCount("1");
        TForm1& f = h.form();
        const std::string folder = h.folder().toStdString();
        f.RadioGroup1.SetItemIndex(1);
        for (TAdvEdit* field :
             {&f.Client_IP, &f.Dest_Ostrevan, &f.ImageDest, &f.QCDest, &f.QCReportDest})
            field->SetText(folder);
        RunCounter countChanges(f.AdvComboBox1.OnChange);
        const size_t pausesBefore = h.pauses.size();

        auto* view = h.find<QTableView>("Com_Grid");
        QAbstractItemModel* cells = view->model();
        const QModelIndex path = cells->index(1, 1);
        view->setCurrentIndex(path);
        view->edit(path);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, h.folder());
        QCOMPARE(f.Com_Grid.Cells(1, 1), folder);

        auto* timer = h.window()->findChild<QTimer*>("Timer1");
        timer->setInterval(20);
        QTRY_COMPARE(f.Com_Grid.Colors(2, 1), clLime);
        QCOMPARE(cells->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
        QTRY_VERIFY(h.find("Button3")->isVisible());

        // Typed on into a folder that does not exist, still without Enter: red, gate shut.
        QTest::keyClicks(editor, "/no/such/folder");
        QCOMPARE(f.Com_Grid.Cells(1, 1), folder + "/no/such/folder");
        QTRY_COMPARE(f.Com_Grid.Colors(2, 1), clRed);
        QTRY_VERIFY(!h.find("Button3")->isVisible());
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), h.folder() + "/no/such/folder");
        QCOMPARE(countChanges.runs, 0);
        QCOMPARE(h.pauses.size(), pausesBefore);

        // Deleting back to the folder turns it green again.
        for (int i = 0; i < 15; ++i) QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(f.Com_Grid.Cells(1, 1), folder);
        QTRY_COMPARE(f.Com_Grid.Colors(2, 1), clLime);
        const QPointer<QLineEdit> closing(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!closing);
        QCOMPARE(f.Com_Grid.Cells(1, 1), folder);
    }

    // Each tick colours the status cells, which repaints the grid while the user may be typing
    // in the middle of a path: the cursor and the selection stay where the user put them.
    void ticksLeaveTheCursorOfAnOpenCellEditorAlone() {
        Harness h;
        QVERIFY(h.exposed());
        h.chooseLanguage(0);
        h.typeCount("1");
        TForm1& f = h.form();
        f.Com_Grid.SetCells(1, 1, "/srv/trace");
        auto* view = h.find<QTableView>("Com_Grid");
        const QModelIndex path = view->model()->index(1, 1);
        view->setCurrentIndex(path);
        view->edit(path);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setCursorPosition(4);
        QTest::keyClicks(editor, "X");
        QCOMPARE(f.Com_Grid.Cells(1, 1), "/srvX/trace");
        editor->setSelection(1, 3);

        int ticks = 0;
        const TNotifyEvent tick = f.Timer1.OnTimer;
        f.Timer1.OnTimer = [&](TObject* sender) {
            tick(sender);
            ++ticks;
        };
        h.window()->findChild<QTimer*>("Timer1")->setInterval(20);
        QTRY_VERIFY(ticks >= 3);
        QCOMPARE(f.Com_Grid.Colors(2, 1), clRed);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->selectedText(), QString("srv"));
        editor->setCursorPosition(5);
        QTRY_VERIFY(ticks >= 6);
        QCOMPARE(editor->cursorPosition(), 5);
        QTest::keyClicks(editor, "Y");
        QCOMPARE(f.Com_Grid.Cells(1, 1), "/srvXY/trace");
        QCOMPARE(editor->text(), QString("/srvXY/trace"));
        const QPointer<QLineEdit> closing(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!closing);
        QCOMPARE(f.Com_Grid.Cells(1, 1), "/srvXY/trace");
    }

    void gridCellEditorTakesPathsOfAnyLength() {
        Harness h;
        QVERIFY(h.exposed());
        h.chooseLanguage(0);
        h.typeCount("1");
        const std::string longPath(40000, 'p');
        h.form().Com_Grid.SetCells(1, 2, longPath);
        auto* view = h.find<QTableView>("Com_Grid");
        const QModelIndex path = view->model()->index(2, 1);
        view->setCurrentIndex(path);
        view->edit(path);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text().size(), 40000);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Q);
        const QPointer<QLineEdit> closing(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!closing);
        QCOMPARE(h.form().Com_Grid.Cells(1, 2), longPath + "q");
    }

    // A path of millions of characters from a hostile "config.ini": the grid draws a bounded
    // start of it, marked as cut, so that repainting the grid at every tick stays cheap; the
    // editor and the cell store keep it whole.
    void gridShowsTheStartOfAHugeCellAndEditsItWhole() {
        Harness h;
        QVERIFY(h.exposed());
        h.chooseLanguage(0);
        h.typeCount("1");
        // Two-byte characters, so that a cut through the middle of one would show.
        std::string hugePath;
        for (int i = 0; i < 1000000; ++i) hugePath += "\xC3\xA9";
        h.form().Com_Grid.SetCells(1, 1, hugePath);
        auto* view = h.find<QTableView>("Com_Grid");
        const QModelIndex path = view->model()->index(1, 1);
        const QString shown = path.data(Qt::DisplayRole).toString();
        QVERIFY2(shown.size() < 10000, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.size() > 1000);
        QCOMPARE(shown.back(), QChar(0x2026));
        QCOMPARE(shown.chopped(1), QString(shown.size() - 1, QChar(0xE9)));
        QCOMPARE(path.data(Qt::EditRole).toString().size(), 1000000);

        // A path of ordinary length shows whole.
        h.form().Com_Grid.SetCells(1, 2, "/srv/images");
        QCOMPARE(view->model()->index(2, 1).data().toString(), QString("/srv/images"));

        view->setCurrentIndex(path);
        view->edit(path);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text().size(), 1000000);
        const QPointer<QLineEdit> closing(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!closing);
        QCOMPARE(h.form().Com_Grid.Cells(1, 1), hugePath);
    }

    void hiddenGridHoldsNoCellsOfItsOwn() {
        Harness h;
        QVERIFY(h.exposed());
        TAdvStringGrid& table = h.form().AdvStringGrid1;
        auto* view = h.find<QTableView>("AdvStringGrid1");
        table.SetRowCount(1048576);
        table.SetCells(1, 1048575, "last");
        QVERIFY(view->model()->rowCount() < 1048576);
        QCOMPARE(table.Cells(1, 1048575), "last");

        // Shown, it takes the model's state at once.
        table.SetRowCount(12);
        table.SetCells(1, 11, "shown");
        table.SetVisible(true);
        QCOMPARE(view->model()->rowCount(), 12);
        QCOMPARE(view->model()->index(11, 1).data().toString(), QString("shown"));
        table.SetCells(2, 11, "later");
        QCOMPARE(view->model()->index(11, 2).data().toString(), QString("later"));
    }

    void captionsAndVisibilityShowAtOnce() {
        Harness h;
        QVERIFY(h.exposed());
        h.form().Button4.SetVisible(true);
        QVERIFY(h.find("Button4")->isVisible());
        h.form().Button4.SetCaption("Enregistrer config");
        QCOMPARE(h.find<QPushButton>("Button4")->text(), QString("Enregistrer config"));
        h.form().Label2.SetVisible(true);
        QVERIFY(h.find("Label2")->isVisible());

        // Showing the panel leaves the controls whose own flag is off hidden.
        h.form().Instr_panel.SetVisible(true);
        QVERIFY(h.find("Instr_panel")->isVisible());
        QVERIFY(h.find("Com_Grid")->isVisible());
        for (const char* name : {"Label5", "Button3", "Client_IP"})
            QVERIFY(!h.find(name)->isVisible());
    }
};

QTEST_MAIN(WindowEventsTest)
#include "WindowEventsTest.moc"
