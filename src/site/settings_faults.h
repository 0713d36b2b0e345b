#pragma once

// Why an address the command line was given is refused, in words: what is
// wrong with its text, or which part of the settings rule it breaks.

#include "network_settings.h"

#include <string>

namespace tessaro {

// Why CheckSettingsText refuses this field of the texts, leaving out clashes
// with other controllers: the text is not an address, or the rule's cause.
std::string FieldFault(SettingsField field, const NetworkSettingsText& texts);

// Why a text is not an address: four numbers of 0 to 255 with dots.
std::string AddressTextFault(const std::string& text);

} // namespace tessaro
