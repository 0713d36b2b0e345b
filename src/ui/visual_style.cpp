#include "visual_style.h"

#include <QFile>
#include <QFont>
#include <QWidget>

// The style lives in a static library, whose resources must be registered
// by hand.
static void RegisterStyleResources() { Q_INIT_RESOURCE(styles); }

namespace tessaro::ui {
namespace {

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
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  window.setFont(font);
}

} // namespace tessaro::ui
