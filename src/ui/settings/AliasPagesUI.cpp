#include "ui/settings/AliasPagesUI.h"

#include <algorithm>
#include <utility>

namespace AliasPagesUI {

const std::vector<Category>& pages() {
    using S = Section;
    static const std::vector<Category> table{
        {"OSC", {{"", {S::oscDestinations}}}},
        {"MIDI \u00b7 MSC", {{"", {S::mscOut, S::midiAliases}}}},
        {"Lighting", {{"DMX universes", {S::dmxAliases}}, {"ETC", {S::eosConsoles}}}},
        {"Audio", {{"Meyer Sound", {S::galaxies}}}},
        {"Video",
         {{"Blackmagic Design", {S::videohubs, S::hyperdecks, S::cameras}},
          {"PTZOptics", {S::ptzCameras}},
          {"AJA Video Systems", {S::helos}}}},
        {"GPIO", {{"", {S::gpioBoxes}}}},
    };
    return table;
}

std::optional<std::string> categoryTip(std::string_view category) {
    static const std::map<std::string, std::string, std::less<>> tips{
        {"OSC", "OSC destinations: where OSC cues are sent \u2014 name, address and port"},
        {"MIDI \u00b7 MSC", "MIDI aliases: which MIDI port each alias uses, what MSC it hears, and the show's MSC out"},
        {"Lighting", "DMX universes (Art-Net and sACN), and ETC Eos consoles for lighting cue numbers"},
        {"Audio", "Meyer Sound GALAXY processors"},
        {"Video", "Blackmagic Videohubs, HyperDecks and cameras, PTZOptics cameras, and AJA HELO Plus and HELO"},
        {"GPIO", "GPIO boxes on Modbus TCP: inputs that fire cues, and relays cues switch"},
    };
    const auto it = tips.find(category);
    if (it == tips.end()) return std::nullopt;
    return it->second;
}

std::string makerTip(std::string_view maker, std::string_view category) {
    return "show only " + std::string(maker) + " in " + std::string(category);
}

bool madeWhenShown(Section section) { return section == Section::dmxAliases || section == Section::midiAliases; }

std::optional<Page> page(int index, const std::map<int, int>& rememberedMakers,
                         const std::vector<DeviceCatalog::Product>& products) {
    const auto& all = pages();
    if (index < 0 || index >= int(all.size())) return std::nullopt;
    const Category& category = all[std::size_t(index)];
    Page shown;
    shown.category = index;
    const int makers = int(category.makers.size());
    if (makers > 1) {
        const auto remembered = rememberedMakers.find(index);
        const int wanted = remembered == rememberedMakers.end() ? 0 : std::max(0, remembered->second);
        shown.maker = std::min(makers - 1, wanted);
        for (const Maker& m : category.makers) shown.makerButtons.push_back(m.name);
    } else if (makers == 1 && !category.makers.front().name.empty()) {
        shown.makerCaption = category.makers.front().name;
    }
    if (makers > 0) shown.sections = category.makers[std::size_t(shown.maker)].sections;
    shown.foundPopup = std::any_of(products.begin(), products.end(),
                                   [&](const DeviceCatalog::Product& p) { return p.category == category.name; });
    return shown;
}

std::map<std::string, bool> trouble(const DeviceStates& states) {
    const auto anyDown = [](const std::vector<bool>& connected) {
        return std::any_of(connected.begin(), connected.end(), [](bool up) { return !up; });
    };
    return {
        {"OSC", false},
        {"MIDI \u00b7 MSC", false},
        {"Lighting", anyDown(states.lighting) || states.dmxSilent},
        {"Audio", anyDown(states.audio)},
        {"Video", anyDown(states.video)},
    };
}

bool marked(const std::map<std::string, bool>& troubleByCategory, std::string_view category) {
    const auto it = troubleByCategory.find(std::string(category));
    return it != troubleByCategory.end() && it->second;
}

std::string deviceCaption(Section section) {
    switch (section) {
        case Section::videohubs:
            return "Blackmagic Videohubs \u2014 actions and triggers name the hub";
        case Section::hyperdecks:
            return "Blackmagic HyperDecks \u2014 record/stop/play/goto; transport + timecode report back";
        case Section::ptzCameras:
            return "PTZOptics cameras \u2014 recall and store presets, and send home, from a cue";
        case Section::helos:
            return "AJA HELO Plus and HELO \u2014 record, stream and stop each from a cue; what each is doing reports "
                   "back";
        case Section::gpioBoxes:
            return "GPIO boxes on Modbus TCP \u2014 inputs fire cues, and cues switch relays. Set the box to Modbus "
                   "TCP "
                   "first";
        case Section::eosConsoles:
            return "ETC Eos consoles \u2014 lighting cue numbers, heard, never sent; use them in an \u201cEos "
                   "cue\u201d trigger";
        case Section::cameras:
            return "Blackmagic cameras \u2014 gain, white balance and colour correction, driven from DMX";
        case Section::galaxies:
            return "Meyer GALAXY devices \u2014 ASCII control, default port 25003";
        case Section::oscDestinations:
        case Section::mscOut:
        case Section::midiAliases:
        case Section::dmxAliases:
            break;
    }
    return {};
}

}  // namespace AliasPagesUI
