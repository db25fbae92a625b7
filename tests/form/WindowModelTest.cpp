#include <gtest/gtest.h>

#include <algorithm>

#include "support/FormFixture.h"

namespace {

using WindowModel = FormFixture;

TEST_F(WindowModel, BuildingRunsNoHandlerAndLeavesDesignState) {
    TForm1& f = *form;
    EXPECT_EQ(f.Caption, "Orvanta");
    EXPECT_EQ(f.ClientWidth, 1639);
    EXPECT_EQ(f.ClientHeight, 811);

    // Mode selected at design without its handler: the address field hidden, empty and green.
    EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
    EXPECT_FALSE(f.Client_IP.Visible());
    EXPECT_EQ(f.Client_IP.Text(), "");
    EXPECT_EQ(f.Client_IP.Color(), clLime);
    for (TAdvEdit* folder : {&f.Dest_Ostrevan, &f.ImageDest, &f.QCDest, &f.QCReportDest,
                             &f.ResizedImageDest_Edit, &f.InfoToLis_Edit})
        EXPECT_EQ(folder->Color(), 0xFF000005u) << folder->Name;

    EXPECT_EQ(f.RG_langue.ItemIndex(), -1);
    EXPECT_FALSE(f.AdvComboBox1.Visible());
    EXPECT_EQ(f.AdvComboBox1.Text(), "0");
    EXPECT_FALSE(f.AdvComboBox1.HasLabel());
    EXPECT_EQ(f.AdvComboBox1.Items.size(), 11u);
    EXPECT_FALSE(f.Instr_panel.Visible());
    EXPECT_EQ(f.Memo1.Lines.Lines(), std::vector<std::string>{"Memo1"});
    EXPECT_EQ(f.Memo2.Lines.Count(), 0);
    EXPECT_EQ(f.Memo2.Height, 65);
    EXPECT_EQ(f.Com_Grid.RowCount(), 11);
    EXPECT_EQ(f.Com_Grid.ColCount(), 3);
    EXPECT_EQ(f.AdvStringGrid1.RowCount(), 10);
    EXPECT_EQ(f.AdvStringGrid1.ColCount(), 5);
    EXPECT_EQ(f.Timer1.Interval, 1000u);
    EXPECT_TRUE(f.Timer1.Enabled);
    EXPECT_EQ(n_instr, 0);
    EXPECT_FALSE(OK);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowModel, SettingsFieldsHaveTheirDefaultTextsAndLabels) {
    TForm1& f = *form;
    struct Field {
        TAdvEdit* edit;
        const char* text;
        int width;
    };
    const Field fields[] = {
        {&f.Prefix_edit, "UP", 121},
        {&f.extention_edit, "tra", 121},
        {&f.Wait_at_first_start, "30", 121},
        {&f.Bag_Start, "6", 121},
        {&f.BagLenght, "9", 121},
        {&f.Cycle, "30", 121},
        {&f.Timeout, "60", 121},
        {&f.ByDay, "NO", 121},
        {&f.Sort_Letter, "NO", 121},
        {&f.AdvEdit5, "60", 121},
        {&f.Dest_Ostrevan, "...From Davavi", 1096},
        {&f.ImageDest, "...ImageDest", 1096},
        {&f.QCDest, "...QC", 1096},
        {&f.QCReportDest, "...Reports", 1096},
        {&f.ResizeFactor_Edit, "33", 121},
        {&f.InfoToLISPrefix_Edit, "LIS", 121},
        {&f.ResizedImageDest_Edit, "...ResizeImages", 614},
        {&f.InfoToLis_Edit, "...ToGlims", 614},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(field.edit->Text(), field.text) << field.edit->Name;
        EXPECT_EQ(field.edit->Width, field.width) << field.edit->Name;
        EXPECT_FALSE(field.edit->LabelCaption().empty()) << field.edit->Name;
    }
    EXPECT_EQ(f.BagLenght.LabelCaption(), "BagLenght (longueur de la chaine après le bagstart)");
    EXPECT_EQ(f.Prefix_edit.Hint, "By default");
    EXPECT_EQ(f.Dest_Ostrevan.Hint, "");
}

TEST_F(WindowModel, PreviewStandsInFrontOfTheSettingsPanel) {
    const auto& order = form->Controls();
    auto position = [&](const TControl& c) { return std::find(order.begin(), order.end(), &c); };
    EXPECT_LT(position(form->Instr_panel), position(form->Memo2));
    EXPECT_NE(position(form->Memo2), order.end());
    EXPECT_EQ(form->Com_Grid.Parent(), &form->Instr_panel);
    EXPECT_EQ(form->CheckBox1.Parent(), &form->Panel1);
}

TEST_F(WindowModel, GlimsBoxRunsNothing) {
    form->Instr_panel.SetVisible(true);
    form->CheckBox1.UserToggle();
    EXPECT_TRUE(form->CheckBox1.Checked());
    EXPECT_EQ(form->Memo2.Lines.Count(), 0);
    EXPECT_FALSE(form->Button3.Visible());
}

}  // namespace
