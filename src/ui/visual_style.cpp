#include "visual_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

// The style lives in a static library, whose resources must be registered
// by hand.
static void RegisterStyleResources() { Q_INIT_RESOURCE(styles); }

namespace tessaro::ui {
namespace {

QFont ProgramFont() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  return font;
}

// Once per run. Where Tahoma is not installed, Wine's metric-compatible Tahoma
// (Debian's fonts-wine) keeps the texts within their pixel boxes; failing
// that, a condensed face comes closest. The font is also the application's,
// since a widget under a style sheet takes its font from the application.
void SetUpProgramFont() {
  static const bool done = [] {
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
      // Only the regular face: Wine's bold face draws like the regular one,
      // while a bold made from the regular face is visibly bold.
      QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
      QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                 {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")});
    }
    QApplication::setFont(ProgramFont());
    return true;
  }();
  (void)done;
}

// The width a widget needs for its whole text (0: no text to fit).
int WidthForText(const QWidget& widget) {
  if (qobject_cast<const QLabel*>(&widget) != nullptr) {
    return widget.sizeHint().width();
  }
  const auto* button = qobject_cast<const QAbstractButton*>(&widget);
  if (button == nullptr || button->text().isEmpty()) {
    return 0;
  }
  // Not the button's size hint: that adds the style's minimum width and
  // margins, wider than the layout's buttons whose texts fit. The room the
  // style leaves the text decides.
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const QStyle::SubElement contents =
      qobject_cast<const QRadioButton*>(button) != nullptr ? QStyle::SE_RadioButtonContents
      : qobject_cast<const QCheckBox*>(button) != nullptr  ? QStyle::SE_CheckBoxContents
                                                           : QStyle::SE_PushButtonContents;
  const int room = button->style()->subElementRect(contents, &option, button).width();
  return button->width() + button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() - room;
}

QString& LoadedSheet() {
  static QString sheet;
  return sheet;
}

} // namespace

bool LoadVisualStyle(const QString& name) {
  RegisterStyleResources();
  QFile file(QStringLiteral(":/styles/") + name);
  if (!file.open(QIODevice::ReadOnly)) {
    LoadedSheet().clear();
    return false;
  }
  LoadedSheet() = QString::fromUtf8(file.readAll());
  return true;
}

void ApplyVisualStyle(QWidget& window) { window.setStyleSheet(LoadedSheet()); }

void ApplyProgramFont(QWidget& window) {
  SetUpProgramFont();
  window.setFont(ProgramFont());
}

void FitTextWidths(QWidget& window) {
  window.ensurePolished();
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (const int width = WidthForText(*widget); width > widget->width()) {
      widget->resize(width, widget->height());
    }
  }
}

} // namespace tessaro::ui
