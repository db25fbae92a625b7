// What the window shows: a widget per control at its stored place, in the stored stacking
// order, with the attached labels, the fonts and the colours of the model.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "WindowHarness.h"
#include "qt/Look.h"

namespace {

bool IsLabel(const TControl* c) {
    return dynamic_cast<const TLabel*>(c) != nullptr;
}

void VerifyStoredPlaces(const Harness& h, const TWinControl& container, const QWidget* parent) {
    int lastStackIndex = -1;
    for (TControl* c : container.Controls()) {
        QWidget* w = h.find(c->Name);
        QVERIFY2(w, c->Name.c_str());
        QCOMPARE(w->parentWidget(), parent);
        QCOMPARE(w->pos(), QPoint(c->Left, c->Top));
        if (!IsLabel(c)) {
            QCOMPARE(w->size(), QSize(c->Width, c->Height));
            // Later controls stand in front of earlier ones.
            const int stackIndex = static_cast<int>(parent->children().indexOf(w));
            QVERIFY2(stackIndex > lastStackIndex, c->Name.c_str());
            lastStackIndex = stackIndex;
        }
        if (auto* inner = dynamic_cast<TWinControl*>(c)) VerifyStoredPlaces(h, *inner, w);
    }
    // Labels are drawn on their container's surface, behind every other control in it.
    for (TControl* c : container.Controls()) {
        if (!IsLabel(c)) continue;
        const auto labelIndex = parent->children().indexOf(h.find(c->Name));
        for (TControl* other : container.Controls())
            if (!IsLabel(other))
                QVERIFY(labelIndex < parent->children().indexOf(h.find(other->Name)));
    }
}

void VerifyAttachedLabel(const Harness& h, const TControl& c, const std::string& caption) {
    auto* label = h.find<QLabel>(c.Name + "_label");
    QVERIFY2(label, c.Name.c_str());
    QCOMPARE(label->parentWidget(), h.find(c.Name)->parentWidget());
    QCOMPARE(label->text(), QString::fromStdString(caption));
    QCOMPARE(label->geometry().right() + 1, c.Left - kLabelSpacing);
    QVERIFY(std::abs((label->y() + label->height() / 2) - (c.Top + c.Height / 2)) <= 1);
    QVERIFY(label->alignment() & Qt::AlignRight);
    QCOMPARE(label->isVisible(), c.OnView());
}

std::vector<TAdvEdit*> SettingsFields(TForm1& f) {
    std::vector<TAdvEdit*> edits;
    std::function<void(const TWinControl&)> collect = [&](const TWinControl& container) {
        for (TControl* c : container.Controls()) {
            if (auto* e = dynamic_cast<TAdvEdit*>(c)) edits.push_back(e);
            if (auto* inner = dynamic_cast<TWinControl*>(c)) collect(*inner);
        }
    };
    collect(f);
    return edits;
}

// The translation table as the import would leave it, from the workbook's text source.
void FillTranslationTable(TForm1& f) {
    QFile tsv(QT_TESTCASE_SOURCEDIR "/../data/traduction.tsv");
    QVERIFY(tsv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(tsv.readAll()).split('\n', Qt::SkipEmptyParts);
    f.AdvStringGrid1.SetRowCount(static_cast<int>(lines.size()));
    f.AdvStringGrid1.SetColCount(4);
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split('\t');
        for (int c = 0; c < cells.size(); ++c)
            f.AdvStringGrid1.SetCells(c, r, cells[c].trimmed().toStdString());
    }
}

// Every caption on view fits where it stands: inside its container, clear of its neighbours,
// and whole inside its button or box.
void VerifyNothingClipped(const QWidget* container) {
    const auto children = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (!w->isVisible()) continue;
        const QString name = w->objectName();
        if (qobject_cast<QLabel*>(w)) {
            QVERIFY2(container->rect().contains(w->geometry()), qPrintable(name));
            for (QWidget* other : children)
                if (other != w && other->isVisible())
                    QVERIFY2(!w->geometry().intersects(other->geometry()),
                             qPrintable(name + " overlaps " + other->objectName()));
        }
        if (qobject_cast<QAbstractButton*>(w))
            QVERIFY2(w->sizeHint().width() <= w->width(), qPrintable(name));
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            QVERIFY2(group->fontMetrics().horizontalAdvance(group->title()) < group->width(),
                     qPrintable(name));
            for (auto* item : group->findChildren<QAbstractButton*>())
                QVERIFY2(item->sizeHint().width() <= item->width() &&
                             group->rect().contains(item->geometry()),
                         qPrintable(item->objectName()));
        }
        if (qobject_cast<QFrame*>(w) && !qobject_cast<QLabel*>(w)) VerifyNothingClipped(w);
    }
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietOffscreenNoise(); }

    void everyControlHasAWidgetAtItsStoredPlace() {
        Harness h;
        QVERIFY(h.exposed());
        QCOMPARE(h.window()->objectName(), QString("Form1"));
        QCOMPARE(h.window()->windowTitle(), QString("Orvanta"));
        QCOMPARE(h.surface()->size(), QSize(1639, 811));
        VerifyStoredPlaces(h, h.form(), h.surface());

        // The menu bar stands outside the client area and holds the one item directly.
        QMenuBar* bar = h.window()->menuBar();
        QCOMPARE(bar->objectName(), QString("MainMenu1"));
        QVERIFY(!h.surface()->isAncestorOf(bar));
        QCOMPARE(bar->actions().size(), 1);
        QCOMPARE(bar->actions()[0]->objectName(), QString("Instructions1"));
        QCOMPARE(bar->actions()[0]->text(), QString("Instructions"));
        QVERIFY(!bar->actions()[0]->menu());

        // The hidden controls exist, never on view.
        for (const char* name : {"Memo1", "AdvStringGrid1", "Button1", "Button2", "Button6"})
            QVERIFY(!h.find(name)->isVisible());
    }

    void enlargedPreviewCoversTheSettingsPanelButNotItsButtons() {
        Harness h;
        QVERIFY(h.exposed());
        h.form().Instr_panel.SetVisible(true);
        h.form().Button4.SetVisible(true);
        h.form().Memo2.SetHeight(745);
        QWidget* memo = h.find("Memo2");
        QCOMPARE(memo->height(), 745);
        const QRect panel = h.find("Instr_panel")->geometry();
        QWidget* front = h.surface()->childAt(panel.center());
        QVERIFY(front == memo || memo->isAncestorOf(front));
        for (const char* name : {"Button5", "Button4"})
            QVERIFY(!memo->geometry().intersects(h.find(name)->geometry()));
    }

    void attachedLabelsStandLeftOfTheirControls() {
        Harness h;
        QVERIFY(h.exposed());
        h.form().Instr_panel.SetVisible(true);
        for (TAdvEdit* edit : SettingsFields(h.form()))
            VerifyAttachedLabel(h, *edit, edit->LabelCaption());
        QVERIFY(!h.find<QLabel>("Client_IP_label")->isVisible());
        h.form().Client_IP.SetVisible(true);
        VerifyAttachedLabel(h, h.form().Client_IP, "Client PC IP address: ");

        // A new caption keeps the label against its field.
        h.form().Prefix_edit.SetLabelCaption("Prefix");
        VerifyAttachedLabel(h, h.form().Prefix_edit, "Prefix");

        // The count box gets its label with its first caption.
        QVERIFY(!h.find<QLabel>("AdvComboBox1_label"));
        h.chooseLanguage(0);
        VerifyAttachedLabel(h, h.form().AdvComboBox1, "How many Davavi instruments?");
        h.form().AdvComboBox1.SetVisible(false);
        QVERIFY(!h.find<QLabel>("AdvComboBox1_label")->isVisible());
    }

    void fontsFollowTheModel() {
        Harness h;
        QVERIFY(h.exposed());
        auto* memo = h.find<QPlainTextEdit>("Memo2");
        QVERIFY(QFontInfo(memo->font()).fixedPitch());
        QVERIFY(!QFontInfo(h.find("Label7")->font()).fixedPitch());
        QCOMPARE(h.find("Label7")->font().pixelSize(), 11);
        QVERIFY(h.find("Label6")->font().bold());
        QCOMPARE(h.find("Com_Grid")->font().pixelSize(), 9);
        h.form().Memo2.SetFontSize(18);
        QCOMPARE(memo->font().pixelSize(), 20);
        h.form().Memo2.SetFontSize(8);
        QCOMPARE(memo->font().pixelSize(), 13);
        // Labels size themselves to their caption.
        auto* label = h.find<QLabel>("Label6");
        h.form().Label6.SetCaption("File config.ini NOT exists yet");
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(label->text(), QString("File config.ini NOT exists yet"));
    }

    void fontsShowInTheSizesTheirFaceHas_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("shown");
        QTest::newRow("Courier below its sizes") << "Courier" << 8 << 10;
        QTest::newRow("Courier 10") << "Courier" << 10 << 10;
        QTest::newRow("Courier 11") << "Courier" << 11 << 10;
        QTest::newRow("Courier 12") << "Courier" << 12 << 12;
        QTest::newRow("Courier 14") << "Courier" << 14 << 12;
        QTest::newRow("Courier 15") << "Courier" << 15 << 15;
        QTest::newRow("Courier above its sizes") << "Courier" << 18 << 15;
        QTest::newRow("Tahoma 7") << "Tahoma" << 7 << 7;
        QTest::newRow("Tahoma 18") << "Tahoma" << 18 << 18;
    }

    void fontsShowInTheSizesTheirFaceHas() {
        QFETCH(QString, face);
        QFETCH(int, size);
        QFETCH(int, shown);
        const TFont font{face.toStdString(), size, false};
        QCOMPARE(qtview::ShownPoints(font), shown);
        QCOMPARE(qtview::ToQFont(font).pixelSize(), qtview::PointsToPixels(shown));
    }

    void translatedCaptionsAreNotClipped_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Français") << 1;
        QTest::newRow("Nederlands") << 2;
    }

    void translatedCaptionsAreNotClipped() {
        QFETCH(int, language);
        Harness h;
        QVERIFY(h.exposed());
        FillTranslationTable(h.form());
        h.chooseLanguage(language);
        h.typeCount("3");
        // Everything that any stage can show.
        for (TControl* c : std::initializer_list<TControl*>{&h.form().Client_IP, &h.form().Label5,
                                                            &h.form().Button3, &h.form().Button4,
                                                            &h.form().Label2})
            c->SetVisible(true);
        QVERIFY(h.find("Instr_panel")->isVisible());
        VerifyNothingClipped(h.surface());
    }

    void designCaptionsAreNotClipped() {
        Harness h;
        QVERIFY(h.exposed());
        h.form().AdvComboBox1.SetVisible(true);
        h.form().AdvComboBox1.SetLabelCaption("How many Davavi instruments?");
        for (TControl* c : std::initializer_list<TControl*>{
                 &h.form().Instr_panel, &h.form().Client_IP, &h.form().Label5, &h.form().Button3,
                 &h.form().Button4, &h.form().Label2})
            c->SetVisible(true);
        h.form().Label6.SetCaption("File config.ini NOT exists yet");
        VerifyNothingClipped(h.surface());
    }

    void colourValuesMapToScreenColours_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QColor>("expected");
        const QPalette palette;
        QTest::newRow("green") << uint{65280} << QColor(0, 255, 0);
        QTest::newRow("yellow") << uint{0xFFFF} << QColor(255, 255, 0);
        QTest::newRow("red") << uint{255} << QColor(255, 0, 0);
        QTest::newRow("blue byte high") << uint{0x00800000} << QColor(0, 0, 128);
        QTest::newRow("window") << uint{0xFF000005} << palette.color(QPalette::Base);
        QTest::newRow("button face") << uint{0xFF00000F} << palette.color(QPalette::Button);
        QTest::newRow("none") << uint{0x1FFFFFFF} << QColor();
    }

    void colourValuesMapToScreenColours() {
        QFETCH(uint, value);
        QFETCH(QColor, expected);
        QCOMPARE(qtview::ToQColor(value), expected);
    }

    void fieldsAndCellsShowTheirColours() {
        Harness h;
        QVERIFY(h.exposed());
        auto base = [&](const char* name) { return h.find(name)->palette().color(QPalette::Base); };
        QCOMPARE(base("Client_IP"), QColor(0, 255, 0));
        QCOMPARE(base("QCDest"), QPalette().color(QPalette::Base));
        h.form().QCDest.SetColor(clRed);
        QCOMPARE(base("QCDest"), QColor(255, 0, 0));
        h.form().QCDest.SetColor(clYellow);
        QCOMPARE(base("QCDest"), QColor(255, 255, 0));
        h.form().QCDest.SetColor(clWindow);
        QCOMPARE(base("QCDest"), QPalette().color(QPalette::Base));

        h.form().Instr_panel.SetVisible(true);
        QAbstractItemModel* cells = h.find<QTableView>("Com_Grid")->model();
        QCOMPARE(cells->data(cells->index(1, 2), Qt::BackgroundRole), QVariant());
        h.form().Com_Grid.ColorRect(2, 1, 2, 2, clLime);
        QCOMPARE(cells->data(cells->index(1, 2), Qt::BackgroundRole).value<QColor>(),
                 QColor(0, 255, 0));
        QCOMPARE(cells->data(cells->index(2, 2), Qt::BackgroundRole).value<QColor>(),
                 QColor(0, 255, 0));
        QCOMPARE(cells->data(cells->index(3, 2), Qt::BackgroundRole), QVariant());
        // Fixed cells: bold on the button colour.
        QVERIFY(cells->data(cells->index(0, 1), Qt::FontRole).value<QFont>().bold());
        QCOMPARE(cells->data(cells->index(1, 0), Qt::BackgroundRole).value<QColor>(),
                 QPalette().color(QPalette::Button));
    }

    void hintsShowAsTooltips() {
        Harness h;
        QCOMPARE(h.find("Prefix_edit")->toolTip(), QString("By default"));
        QCOMPARE(h.find("Dest_Ostrevan")->toolTip(), QString());
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
