#pragma once

// The pictures at the top left of the program's confirmation and warning
// boxes, drawn in the program's colours at the screen's pixel density.

#include <QPixmap>

namespace tessaro::ui {

QPixmap QuestionMarkPicture();

QPixmap ExclamationMarkPicture();

} // namespace tessaro::ui
