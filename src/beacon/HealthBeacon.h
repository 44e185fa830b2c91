#pragma once
// The health beacon that the monitoring companion listens for. Until its
// sender is built this holds the values the rest of the program reports to
// it, so every caller already speaks to it through its final interface.
#include <mutex>
#include <optional>
#include <string>

class HealthBeacon {
public:
    struct Fields {
        bool enabled = false;
        std::string lastIn;
        std::string lastOut;
        std::string doc;
        int count = 0;
        std::string decks;
    };

    // Stores each field given; absent ones keep their value. Any thread.
    void update(std::optional<bool> enabled = std::nullopt, std::optional<std::string> lastIn = std::nullopt,
                std::optional<std::string> lastOut = std::nullopt, std::optional<std::string> doc = std::nullopt,
                std::optional<int> count = std::nullopt, std::optional<std::string> decks = std::nullopt,
                bool pokeNow = false);

    Fields fields() const;
    int pokes() const;

private:
    mutable std::mutex lock_;
    Fields fields_;
    int pokes_ = 0;
};
