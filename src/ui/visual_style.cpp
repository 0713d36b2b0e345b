#include "visual_style.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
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

} // namespace tessaro::ui
