#pragma once

#include <map>
#include <optional>
#include <string>

// The flags the service serves: Debian's iso-flags-svg pictures (the squared
// set, since the application shows flags round) rendered once to PNG.
class FlagImages {
public:
    static constexpr int kSize = 64;

    // Renders <svgDir>/<iso>.svg for each country key; throws when one is
    // missing or does not render.
    FlagImages(const std::string& svgDir, const std::map<std::string, std::string>& isoByKey);

    // The PNG of a country key, or nothing for an unknown key.
    std::optional<std::string> png(const std::string& countryKey) const;

    // One picture as PNG bytes, empty when the file does not render.
    static std::string render(const std::string& svgPath);

private:
    std::map<std::string, std::string> pngByKey_;
};
