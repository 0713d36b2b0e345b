#include "language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <memory>

namespace tessaro::ui {
namespace {

Language current = Language::English;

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
  // The program's texts and Qt's own, both built into the program.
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
  const std::array<const char*, 2> files = {":/i18n/tessaro2_ja.qm", ":/i18n/qtbase_ja.qm"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QString::fromLatin1(files[i]))) {
      QCoreApplication::installTranslator(translator.get());
      installed[i] = std::move(translator);
    }
  }
}

Language CurrentLanguage() { return current; }

} // namespace tessaro::ui
