#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <memory>
#include <utility>

namespace tessaro::ui {
namespace {

Language current = Language::English;

// Where Qt's own translations are: on Windows in the translations folder
// beside the program (the zip and the installer put them there); elsewhere
// the system's, as its Qt packages install them.
QString QtTranslationsFolder() {
#ifdef Q_OS_WIN
  return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace

Language LanguageFor(const QStringList& uiLanguages) {
  // The C and POSIX locales list "C": a system that sets no language.
  const QString first = uiLanguages.value(0);
  if (first.isEmpty() || first == QLatin1String("C") || QLocale(first).language() == QLocale::Japanese) {
    return Language::Japanese;
  }
  return Language::English;
}

Language SystemLanguage() { return LanguageFor(QLocale::system().uiLanguages()); }

std::optional<Language> LanguageNamed(const QString& name) {
  if (name.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0) {
    return Language::Japanese;
  }
  if (name.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) {
    return Language::English;
  }
  return std::nullopt;
}

void UseLanguage(Language language) {
  // The program's texts, built into the program, and Qt's own.
  static std::array<std::unique_ptr<QTranslator>, 2> installed;
  for (auto& translator : installed) {
    if (translator) {
      QCoreApplication::removeTranslator(translator.get());
      translator.reset();
    }
  }
  current = language;
  if (language == Language::English) {
    return; // the source texts
  }
  const std::array<std::pair<QString, QString>, 2> files = {
      std::pair{QStringLiteral("tessaro2_ja"), QStringLiteral(":/i18n")},
      std::pair{QStringLiteral("qtbase_ja"), QtTranslationsFolder()}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(files[i].first, files[i].second)) {
      QCoreApplication::installTranslator(translator.get());
      installed[i] = std::move(translator);
    }
  }
}

Language CurrentLanguage() { return current; }

} // namespace tessaro::ui
