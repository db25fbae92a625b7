#pragma once
// A fresh window model per test, with pauses and message boxes recorded instead of performed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/Forms.h"
#include "form/Unit1.h"
#include "rtl/SysUtils.h"

struct RecordedBox {
    TMsgKind kind;
    std::string caption;
    std::string text;
};

class FormFixture : public testing::Test {
protected:
    void SetUp() override {
        Unit1Initialization();
        pauses.clear();
        boxes.clear();
        rtl::SetSleepFunc([this](unsigned ms) { pauses.push_back(ms); });
        SetMessageBoxFunc(
            [this](TMsgKind kind, const std::string& caption, const std::string& text) {
                boxes.push_back({kind, caption, text});
            });
        form = std::make_unique<TForm1>();
    }
    void TearDown() override {
        form.reset();
        rtl::SetSleepFunc({});
        SetMessageBoxFunc({});
        Unit1Initialization();
    }

    // The user picks a count from the box's list.
    void ChooseCount(int index) {
        form->AdvComboBox1.SetVisible(true);
        form->AdvComboBox1.UserSelectItem(index);
    }

    TApplication app;
    std::unique_ptr<TForm1> form;
    std::vector<unsigned> pauses;
    std::vector<RecordedBox> boxes;
};
