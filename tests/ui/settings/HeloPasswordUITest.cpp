// The HELO password dialog's texts and its monitor rows, without widgets:
// every text says where the store in force keeps passwords, or that it keeps
// none, and never claims a place the store does not have.
#include "ui/settings/HeloPasswordUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string heloKeyring = "in this computer's keyring";
const std::string heloSentenceTail = "Sent to the HELO as its own web page sends it, unencrypted. ";

TEST(HeloPasswordUI, TheInformativeTextSaysWhereItIsKeptAndWhetherOneIsSaved) {
    struct Case {
        bool has;
        std::string keptWhere, expected;
    };
    const std::vector<Case> cases{
        {false, heloKeyring,
         "Only for a HELO with User Authentication on. Kept in this computer's keyring, not in the show file. " +
             heloSentenceTail + "None is saved now."},
        {true, heloKeyring,
         "Only for a HELO with User Authentication on. Kept in this computer's keyring, not in the show file. " +
             heloSentenceTail + "One is saved now."},
        {true, "in memory until Parlane quits",
         "Only for a HELO with User Authentication on. Kept in memory until Parlane quits, not in the show file. " +
             heloSentenceTail + "One is saved now."},
        // A store that keeps nothing is not described as a place.
        {false, "",
         "Only for a HELO with User Authentication on. This computer has nowhere to keep it yet, and the show file "
         "never holds it. " +
             heloSentenceTail + "None is saved now."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keptWhere + (c.has ? " has" : " none"));
        EXPECT_EQ(HeloPasswordUI::heloPasswordWords(c.has, c.keptWhere), c.expected);
        const std::string words = HeloPasswordUI::heloPasswordWords(c.has, c.keptWhere);
        for (const char* claim : {"Mac", "Keychain"}) EXPECT_EQ(words.find(claim), std::string::npos) << claim;
    }
}

TEST(HeloPasswordUI, TheDialogOffersForgetItOnlyWhenOneIsSaved) {
    struct Case {
        bool has;
        std::string placeholder;
        std::vector<std::string> buttons;
    };
    const std::vector<Case> cases{
        {false, "the HELO\u2019s password", {"Save", "Cancel"}},
        {true, "a new password", {"Save", "Cancel", "Forget It"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.has);
        const auto d = HeloPasswordUI::dialog("Stage \u201cA\u201d", c.has, heloKeyring);
        EXPECT_EQ(d.message, "Password for HELO \u201cStage \u201cA\u201d\u201d");
        EXPECT_EQ(d.informative, HeloPasswordUI::heloPasswordWords(c.has, heloKeyring));
        EXPECT_EQ(d.placeholder, c.placeholder);
        EXPECT_EQ(d.buttons, c.buttons);
        EXPECT_FALSE(d.title.empty());
    }
}

TEST(HeloPasswordUI, EachOutcomeHasItsRowNamingTheStoresPlaceOrItsSentence) {
    using Row = HeloPasswordUI::Row;
    struct Case {
        const char* what;
        bool saving;
        std::optional<std::string> failure;
        std::string keptWhere;
        Row expected;
    };
    const std::vector<Case> cases{
        {"saved",
         true,
         std::nullopt,
         heloKeyring,
         {"helo", "system",
          "a password for HELO 'Stage' is saved in this computer's keyring \u2014 not in the show file"}},
        {"forgotten",
         false,
         std::nullopt,
         heloKeyring,
         {"helo", "system", "the password for HELO 'Stage' is forgotten, no longer kept in this computer's keyring"}},
        {"forgotten by a store that keeps none",
         false,
         std::nullopt,
         "",
         {"helo", "system", "the password for HELO 'Stage' is forgotten on this computer"}},
        {"saved by a store that names no place",
         true,
         std::nullopt,
         "",
         {"helo", "system", "a password for HELO 'Stage' is saved \u2014 not in the show file"}},
        {"refused save",
         true,
         "no password store yet",
         "",
         {"helo", "FAULT", "the password for HELO 'Stage' could not be saved \u2014 no password store yet"}},
        {"refused forget",
         false,
         "the keyring is locked <b>now</b>",
         heloKeyring,
         {"helo", "FAULT",
          "the password for HELO 'Stage' could not be forgotten \u2014 the keyring is locked <b>now</b>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HeloPasswordUI::outcomeRow("Stage", c.saving, c.failure, c.keptWhere), c.expected);
    }
    EXPECT_EQ(HeloPasswordUI::noSelectionRow(),
              (Row{"helo", "system", "select a HELO in the table first, then Password\u2026"}));
}

}  // namespace
