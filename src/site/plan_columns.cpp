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
// column's word (the list's DHCP caption for the mode), with nothing beside
// it but a field's plain words, digits or a misspelling ("IP Adress",
// "Subnet Mask 2"), and nothing that says it holds what is there now ("Old
// IP") or something else ("Projector name").
std::optional<std::size_t> NearColumnOf(const std::string& cell) {
  constexpr std::array<Alias, 10> roots = {{{"mac", 0},
                                            {"mode", 1},
                                            {"dhcp", 1},
                                            {"ip", 2},
                                            {"mask", 3},
                                            {"subnet", 3},
                                            {"gateway", 4},
                                            {"gw", 4},
                                            {"pjlink", 5},
                                            {"projector", 5}}};
  std::optional<std::size_t> near;
  for (const std::string& word : WordsOf(cell)) {
    if (word.empty()) {
      continue;
    }
    if (const auto root = std::ranges::find(roots, std::string_view(word), &Alias::Name); root != roots.end()) {
      near = near.value_or(root->Column);
    } else if (std::ranges::count(NowWords, word) > 0 || !Filler(word)) {
      return std::nullopt;
    }
  }
  return near;
}

} // namespace tessaro
