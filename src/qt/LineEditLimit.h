#pragma once
// The settings fields, the count box and the grid's cells take text of any length; a line
// edit's default cap of 32,767 characters would cut a longer text that the user then edits.
#include <QLineEdit>
#include <limits>

namespace qtview {

inline void LiftLengthLimit(QLineEdit* edit) {
    edit->setMaxLength(std::numeric_limits<int>::max());
}

}  // namespace qtview
