// The HELO password dialog's texts and its monitor rows, without widgets:
// every text says where the store in force keeps passwords, never claims a
// place the store does not have, and never calls a password saved that lives
// only until Parlane quits.
#include "ui/settings/HeloPasswordUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first part is a phrase that has to read on after "Kept" and "saved", so it brings its own
// preposition. The second is `lasts`: true lets the texts say "saved", false makes them say "kept"
// and adds the advice to type the password again.
const HeloPasswordUI::Place heloKeyring{"in this computer's keyring", true};
const HeloPasswordUI::Place heloMemory{"in memory until Parlane quits", false};
// Ends in a blank because the closing sentence is joined straight on. It is a std::string so that
// the literals in the table can be added to it with +.
const std::string heloSentenceTail = "Sent to the HELO as its own web page sends it, unencrypted. ";

TEST(HeloPasswordUI, TheInformativeTextSaysWhereItIsKeptAndWhetherOneIsThere) {
    struct Case {
        bool has;
        HeloPasswordUI::Place place;
        std::string expected;
    };
    const std::vector<Case> cases{
        {false, heloKeyring,
         "Only for a HELO with User Authentication on. Kept in this computer's keyring, not in the show file. " +
             heloSentenceTail + "None is saved now."},
        {true, heloKeyring,
         "Only for a HELO with User Authentication on. Kept in this computer's keyring, not in the show file. " +
             heloSentenceTail + "One is saved now."},
        // Memory lasts until quit: kept, never saved, and the operator is
        // told to type it again after a restart.
        {true, heloMemory,
         "Only for a HELO with User Authentication on. Kept in memory until Parlane quits, not in the show file. "
         "No keyring answers on this computer: type it again each time Parlane starts. " +
             heloSentenceTail + "One is kept now."},
        {false, heloMemory,
         "Only for a HELO with User Authentication on. Kept in memory until Parlane quits, not in the show file. "
         "No keyring answers on this computer: type it again each time Parlane starts. " +
             heloSentenceTail + "None is kept now."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.keptWhere + (c.has ? " has" : " none"));
        // The closing sentence depends on both inputs: `has` chooses "One" or "None", and
        // `place.lasts` chooses "saved" or "kept".
        const std::string words = HeloPasswordUI::heloPasswordWords(c.has, c.place);
        EXPECT_EQ(words, c.expected);
        // The text must not name another platform's password store. The search is case-sensitive,
        // so "keyring" does not trip it.
        for (const char* claim : {"Mac", "Keychain"}) EXPECT_EQ(words.find(claim), std::string::npos) << claim;
        // Checked apart from the expected text, so that a later change to both the wording and the
        // table cannot slip "saved" into the memory case.
        if (!c.place.lasts) EXPECT_EQ(words.find("saved"), std::string::npos);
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
        // The name has curly quotes of its own. They go into the message as they are, inside the
        // dialog's quotes, with nothing stripped or escaped.
        const auto d = HeloPasswordUI::dialog("Stage \u201cA\u201d", c.has, heloKeyring);
        EXPECT_EQ(d.message, "Password for HELO \u201cStage \u201cA\u201d\u201d");
        // The dialog has to show the very text checked in the test before, not a second wording of
        // it.
        EXPECT_EQ(d.informative, HeloPasswordUI::heloPasswordWords(c.has, heloKeyring));
        EXPECT_EQ(d.placeholder, c.placeholder);
        EXPECT_EQ(d.buttons, c.buttons);
        // Only has to be there; its wording is left free.
        EXPECT_FALSE(d.title.empty());
    }
}

TEST(HeloPasswordUI, EachOutcomeHasItsRowNamingTheStoresPlaceOrItsSentence) {
    using Row = HeloPasswordUI::Row;
    struct Case {
        const char* what;
        // True for a save, false for a forget. It chooses the verb both when the store agreed and
        // when it refused.
        bool saving;
        // Nothing here means that the store did as asked. A sentence turns the row from "system"
        // into "FAULT" and stands after the dash in place of the store's location.
        std::optional<std::string> failure;
        HeloPasswordUI::Place place;
        Row expected;
    };
    // The success rows differ by place. For a save, the keyring gives "is saved in", while memory
    // gives "is kept in" and adds why it does not last. The refusal with <b> in it shows that the
    // store's sentence is passed on as plain characters, neither cut nor escaped.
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
        {"kept in memory, not saved",
         true,
         std::nullopt,
         heloMemory,
         {"helo", "system",
          "a password for HELO 'Stage' is kept in memory until Parlane quits \u2014 no keyring answers on this "
          "computer, and the show file never holds it"}},
        {"forgotten from memory",
         false,
         std::nullopt,
         heloMemory,
         {"helo", "system",
          "the password for HELO 'Stage' is forgotten, no longer kept in memory until Parlane quits"}},
        {"forgotten by a store that names no place",
         false,
         std::nullopt,
         {"", true},
         {"helo", "system", "the password for HELO 'Stage' is forgotten on this computer"}},
        {"saved by a store that names no place",
         true,
         std::nullopt,
         {"", true},
         {"helo", "system", "a password for HELO 'Stage' is saved \u2014 not in the show file"}},
        {"refused save",
         true,
         "Cannot create an item in a locked collection",
         heloKeyring,
         {"helo", "FAULT",
          "the password for HELO 'Stage' could not be saved \u2014 Cannot create an item in a locked collection"}},
        {"refused forget",
         false,
         "the keyring is locked <b>now</b>",
         heloKeyring,
         {"helo", "FAULT",
          "the password for HELO 'Stage' could not be forgotten \u2014 the keyring is locked <b>now</b>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares source, kind and message together, so a right sentence under the wrong kind
        // fails too.
        EXPECT_EQ(HeloPasswordUI::outcomeRow("Stage", c.saving, c.failure, c.place), c.expected);
    }
    // Needs neither a name nor a place, since no HELO has been chosen when it is written.
    EXPECT_EQ(HeloPasswordUI::noSelectionRow(),
              (Row{"helo", "system", "select a HELO in the table first, then Password\u2026"}));
}

}  // namespace
