#pragma once

// The window's language: the Japanese the controllers' own tool speaks, or
// English. The texts are written in English and translated (Qt Linguist).

#include <QString>
#include <QStringList>

#include <optional>

namespace tessaro::ui {

enum class Language { Japanese, English };

// Japanese where the first of the system's user-interface languages is
// Japanese or none is set (the C or POSIX locale), English for every other.
Language LanguageFor(const QStringList& uiLanguages);
Language SystemLanguage();

// The language that `--language` names: "ja" or "en", in any case.
std::optional<Language> LanguageNamed(const QString& name);

// The window's texts and Qt's own (its context menus) from now on in
// `language`, replacing what an earlier call installed.
void UseLanguage(Language language);

// The language UseLanguage installed last (the source texts' before it).
Language CurrentLanguage();

} // namespace tessaro::ui
