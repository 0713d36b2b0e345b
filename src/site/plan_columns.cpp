#include "plan_columns.h"

#include "text_encoding.h"

#include <algorithm>
#include <cctype>

namespace tessaro {

const std::array<ListField, 6> PlanOrder = {ListField::Mac,  ListField::Dhcp,    ListField::Ip,
                                            ListField::Mask, ListField::Gateway, ListField::PJLink};

std::string_view PlanColumn(std::size_t k) { return NamesOf(PlanOrder[k]).PlanColumn; }

namespace {

// A name in lower case, with spaces, "-", "_" and brackets left out.
std::string Normalized(std::u16string_view name) {
  std::string text;
  for (const char16_t c : name) {
    if (std::u16string_view(u" -_()").find(c) == std::u16string_view::npos) {
      text += static_cast<char>(c < 0x80 ? std::tolower(static_cast<int>(c)) : 0x7F);
    }
  }
  return text;
}

// Other names a spreadsheet gives a plan's columns: what a technician calls
// the new value, and the short forms.
struct Alias {
  std::string_view Name; // normalized
  std::size_t Column;
};
constexpr std::array<Alias, 20> Aliases = {{
    {"newip", 2},          {"newipaddress", 2}, {"ipaddressnew", 2},     {"ipnew", 2},         {"subnet", 3},
    {"netmask", 3},        {"newmask", 3},      {"newsubnetmask", 3},    {"subnetmasknew", 3}, {"gw", 4},
    {"defaultgateway", 4}, {"newgateway", 4},   {"gatewaynew", 4},       {"pjlinkip", 5},      {"pjlinkipaddress", 5},
    {"projector", 5},      {"projectorip", 5},  {"projectoraddress", 5}, {"ipaddressvp", 5},   {"newpjlink", 5},
}};

// Words that say a column holds what is there now, which a plan never needs.
constexpr std::array<std::string_view, 7> NowWords = {"old",      "current",  "previous", "present",
                                                      "original", "existing", "alt"};

// Words beside a column's own that leave the name the column's: a field's
// plain words and common misspellings.
bool Filler(const std::string& word) {
  constexpr std::array<std::string_view, 10> words = {"address",  "adress", "adresse", "addr", "new",
                                                      "optional", "value",  "setting", "no",   "of"};
  return std::ranges::count(words, word) > 0 ||
         std::ranges::all_of(word, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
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

// The plan column whose word this is. Short words must be exact (an "ID" is
// no "IP", a "Mark" no "mask"); a long one may be one letter off, two from
// eight letters on.
std::optional<std::size_t> RootOf(const std::string& word) {
  constexpr std::array<Alias, 11> roots = {{{"mac", 0},
                                            {"mode", 1},
                                            {"dhcp", 1},
                                            {"ip", 2},
                                            {"mask", 3},
                                            {"subnet", 3},
                                            {"netmask", 3},
                                            {"gateway", 4},
                                            {"gw", 4},
                                            {"pjlink", 5},
                                            {"projector", 5}}};
  for (const Alias& root : roots) {
    const std::size_t allowed = root.Name.size() < 6 ? 0 : root.Name.size() < 8 ? 1 : 2;
    if (EditDistance(word, root.Name) <= allowed) {
      return root.Column;
    }
  }
  return std::nullopt;
}

} // namespace

std::vector<std::string> WordsOf(const std::string& cell) {
  std::vector<std::string> words(1);
  for (const char c : cell) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  return words;
}

// The plan column a header cell names, in any case and with spaces, "-", "_"
// and brackets left out, so that "MAC Address", "Subnet_Mask" and "pjlink-ip"
// name theirs; the captions of a list that find saved name them too, but for
// its DHCP column, which holds "Yes" or nothing, not a mode.
std::optional<std::size_t> ColumnOf(const std::string& cell) {
  const std::string name = Normalized(Utf16(cell));
  for (std::size_t k = 0; k < PlanOrder.size(); ++k) {
    const ListFieldNames& field = NamesOf(PlanOrder[k]);
    if (name == field.PlanColumn || (field.Field != ListField::Dhcp && name == Normalized(field.Caption))) {
      return k;
    }
  }
  const auto alias = std::ranges::find(Aliases, std::string_view(name), &Alias::Name);
  return alias != Aliases.end() ? std::optional(alias->Column) : std::nullopt;
}

// The plan column that a header cell which names none comes close to: a
// column's word, or a misspelling of a long one ("Gatway", "Projecter"), with
// digits after it or not ("IP2"), and nothing beside it but a field's plain
// words ("IP Adress", "Subnet Mask 2"); the list's DHCP caption for the mode.
// Not a name that says it holds what is there now ("Old IP") or something
// else ("Projector name").
std::optional<std::size_t> NearColumnOf(const std::string& cell) {
  std::optional<std::size_t> near;
  for (std::string word : WordsOf(cell)) {
    while (!word.empty() && std::isdigit(static_cast<unsigned char>(word.back())) != 0) {
      word.pop_back();
    }
    if (word.empty()) {
      continue;
    }
    if (const auto root = RootOf(word)) {
      near = near.value_or(*root);
    } else if (std::ranges::count(NowWords, word) > 0 || !Filler(word)) {
      return std::nullopt;
    }
  }
  return near;
}

} // namespace tessaro
