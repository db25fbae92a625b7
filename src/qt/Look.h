#pragma once
// How the model's colours and fonts look on the screen.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <string>

#include "controls/Controls.h"

namespace qtview {

inline QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

// The model's line breaks are CR LF; the widgets use LF.
inline QString ToScreenText(const std::string& text) {
    return ToQString(text).replace("\r\n", "\n");
}

// A plain 0x00BBGGRR value as it is; a system colour as the palette's matching role; an
// invalid colour for clNone (the widget's default).
QColor ToQColor(TColor color);
// Shows the colour in the widget's palette role; clNone restores the default.
void ShowColor(QWidget* widget, QPalette::ColorRole role, TColor color);

// The stored layout was designed at 96 pixels per inch: sizes in points become pixels at that
// resolution, so positions and text stay in proportion whatever the screen reports.
int PointsToPixels(int points);

// The size in points at which the model's font shows.
int ShownPoints(const TFont& font);

// The model's font, with the nearest installed face standing in for one the system lacks.
QFont ToQFont(const TFont& font);

}  // namespace qtview
