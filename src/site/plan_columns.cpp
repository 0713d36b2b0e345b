#include "plan_columns.h"

#include "text_encoding.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <span>

namespace tessaro {

const std::array<ListField, 6> PlanOrder = {ListField::Mac,  ListField::Dhcp,    ListField::Ip,
                                            ListField::Mask, ListField::Gateway, ListField::PJLink};

std::string_view PlanColumn(std::size_t k) { return NamesOf(PlanOrder[k]).PlanColumn; }

namespace {

// Words any address column has ("IP Address", "アドレス"): alone, they could
// be the IP, the gateway's or the projector's.
constexpr std::array<std::string_view, 3> AddressWords = {"address", "addr", "アドレス"};

// Words that say a column holds what is there now, which a plan never needs.
constexpr std::array<std::string_view, 15> NowWords = {"old",      "current", "previous", "present", "original",
                                                       "existing", "alt",     "now",      "before",  "現在",
                                                       "旧",       "変更前",  "現行",     "元の",    "今の"};

// Words that say a column holds something else about a setting's device:
// "Projector name", "PJLink password".
constexpr std::array<std::string_view, 17> OtherThingWords = {
    "name",   "password", "pass", "passwd",     "port",   "model", "user", "login",   "serial",
    "vendor", "maker",    "名",   "パスワード", "ポート", "機種",  "型番", "メーカー"};

// A header cell as compared: compatibility forms folded (full-width letters
// and digits, half-width katakana, full-width brackets), in lower case.
QString Folded(std::string_view cell) {
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()))
      .normalized(QString::NormalizationForm_KC)
      .toCaseFolded();
}

// A folded name without what spreadsheets put between its words.
QString Squeezed(const QString& folded) {
  QString name;
  for (const QChar c : folded) {
    if (!c.isSpace() && !QStringView(u"-_()[]・").contains(c)) {
      name += c;
    }
  }
  return name;
}

// The least number of letters to add, drop or change to make one word the
// other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A folded header cell's words: its runs of plain letters and digits, and
// the cell itself for the Japanese words, which are not spaced.
struct CellWords {
  explicit CellWords(const QString& folded) : folded_(folded) {
    std::string word;
    for (const QChar c : folded + QChar(u' ')) {
      if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
        word += static_cast<char>(c.unicode());
      } else if (!word.empty()) {
        words_.push_back(std::move(word));
        word.clear();
      }
    }
  }

  // True when the cell holds the word: a Japanese one anywhere; a plain one
  // as a word of its own, with digits after it or not ("IP2"), a long one
  // one letter off ("Gatway", "Adress"), two from eight letters on
  // ("Projecter"), or inside a longer word ("DefaultGateway"). Short words
  // must be exact: a "Code" is no "mode", an "ID" no "IP".
  bool Holds(std::string_view word) const {
    if (std::ranges::any_of(word, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      return folded_.contains(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    }
    const std::size_t allowed = word.size() < 6 ? 0 : word.size() < 8 ? 1 : 2;
    return std::ranges::any_of(words_, [&](const std::string& cell) {
      const std::string bare = cell.substr(0, cell.find_last_not_of("0123456789") + 1);
      return cell == word || bare == word || (allowed > 0 && EditDistance(bare, word) <= allowed) ||
             (allowed > 0 && cell.find(word) != std::string::npos);
    });
  }

  bool HoldsAny(std::span<const std::string_view> words) const {
    return std::ranges::any_of(words, [this](std::string_view word) { return Holds(word); });
  }

private:
  QString folded_;
  std::vector<std::string> words_;
};

// The plan column a cell names by its name, the saved list's caption (but
// for DHCP, which holds "Yes", not a mode) or another name.
std::optional<ListField> ColumnNamed(const QString& squeezed) {
  const auto names = [&squeezed](std::string_view name) { return Squeezed(Folded(name)) == squeezed; };
  for (const ListField field : PlanOrder) {
    const ListFieldNames& known = NamesOf(field);
    if (names(known.PlanColumn) || (field != ListField::Dhcp && names(Utf8(known.Caption))) ||
        std::ranges::any_of(known.Aliases, names)) {
      return field;
    }
  }
  return std::nullopt;
}

// The settings a cell's words point to: any field's but the IP's, which every
// address has ("PJLink IP", "Gateway IP"); else the IP's; else, for an
// address alone, each address a controller has besides its mask.
std::vector<ListField> SettingsNamed(const CellWords& words) {
  std::vector<ListField> named;
  for (const ListField field : PlanOrder) {
    if (field != ListField::Ip && words.HoldsAny(NamesOf(field).Words)) {
      named.push_back(field);
    }
  }
  if (named.empty() && words.HoldsAny(NamesOf(ListField::Ip).Words)) {
    named.push_back(ListField::Ip);
  } else if (named.empty() && words.HoldsAny(AddressWords)) {
    named = {ListField::Ip, ListField::Gateway, ListField::PJLink};
  }
  return named;
}

} // namespace

HeaderCell ReadHeaderCell(const std::string& cell) {
  const QString folded = Folded(cell);
  if (const auto column = ColumnNamed(Squeezed(folded))) {
    return {HeaderCell::Outcome::Taken, {*column}};
  }
  const CellWords words(folded);
  std::vector<ListField> named = SettingsNamed(words);
  if (named.empty() || words.HoldsAny(NowWords) || words.HoldsAny(OtherThingWords)) {
    return {HeaderCell::Outcome::Ignored, std::move(named)};
  }
  return {HeaderCell::Outcome::Refused, std::move(named)};
}

namespace {

// The columns a text takes on a terminal: Japanese characters two each.
std::size_t TerminalColumns(const QString& text) {
  return static_cast<std::size_t>(text.size() +
                                  std::ranges::count_if(text, [](QChar c) { return c.unicode() >= 0x2E80; }));
}

// Items after a head, comma-separated, lines wrapped before `width`
// terminal columns and indented to the head's end.
std::string WrappedList(const QString& head, std::span<const std::string_view> items, std::size_t width) {
  std::string text;
  QString line = head;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const QString item = QString::fromUtf8(items[i].data(), static_cast<qsizetype>(items[i].size())) +
                         (i + 1 < items.size() ? QStringLiteral(",") : QString());
    if (line.size() > head.size() && TerminalColumns(line) + 1 + TerminalColumns(item) >= width) {
      text += line.toStdString() + "\n";
      line = QString(head.size(), QChar(u' '));
    }
    line += (line.size() > 0 && !line.endsWith(QChar(u' ')) ? QStringLiteral(" ") : QString()) + item;
  }
  return text + line.toStdString() + "\n";
}

} // namespace

std::string PlanAliasLines(std::size_t width) {
  std::string text;
  for (const ListField field : PlanOrder) {
    const ListFieldNames& names = NamesOf(field);
    // The column's name in a column of nine, then its other names.
    const QString head = QStringLiteral("  %1").arg(
        QString::fromUtf8(names.PlanColumn.data(), static_cast<qsizetype>(names.PlanColumn.size())), -9);
    text += WrappedList(head, names.Aliases, width);
  }
  return text;
}

std::string PlanWordLines(std::size_t width) {
  std::vector<std::string_view> words;
  for (const ListField field : PlanOrder) {
    words.insert(words.end(), NamesOf(field).Words.begin(), NamesOf(field).Words.end());
  }
  words.insert(words.end(), AddressWords.begin(), AddressWords.end());
  return WrappedList(QStringLiteral("  "), words, width);
}

} // namespace tessaro
