// The item editors of a counterparty's accounts and identifiers.
#include "directories/items/ContragentItems.h"

#include "../testsupport/QStringPrinter.h"

#include "core/data/KVBClientDataSet.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

class TAccountEditorProbe : public TfrmDirectoryItemContrAccounts
{
public:
    using TfrmDirectoryItemContrAccounts::FixChanges;
};

TEST(ContragentAccountEditor, ShowsTheStoredSchemaTypeCaseBlindAndWritesItAsListed)
{
    const struct
    {
        const char* stored;
        const char* shown;
        int chosen; // -1: keep what is shown
        const char* written;
        bool writtenNull;
    } cases[] = {
        {"partad_rci", "Для паев", -1, "PARTAD_RCI", false},
        {"PARTAD", "Не для паев", 2, "FORALL", false},
        {"", "", -1, "", true},
        {"OTHER", "", -1, "", true},
        {"ForAll", "Для всех", 0, "PARTAD", false},
    };
    for (const auto& c : cases) {
        TKVBClientDataSet accounts;
        for (const char* name : {"contragent_acc_id", "account_code", "account_type", "schema_type", "security_c",
                                 "state_regi", "comment", "id_type", "organization", "scheme_name"}) {
            TFieldDef def;
            def.name = QString::fromLatin1(name);
            def.type = ftString;
            def.size = 40;
            accounts.FieldDefs().push_back(def);
        }
        accounts.CreateDataSet();
        accounts.Append();
        accounts.FieldByName(QStringLiteral("schema_type")).SetAsString(QString::fromLatin1(c.stored));
        accounts.Post();

        TAccountEditorProbe editor;
        editor.SetDataSet(&accounts);
        EXPECT_EQ(editor.cbSchemaType->currentText(), QString::fromUtf8(c.shown)) << c.stored;
        if (c.chosen >= 0)
            editor.cbSchemaType->setCurrentIndex(c.chosen);
        editor.FixChanges();
        if (accounts.State() != dsBrowse)
            accounts.Post();
        const TField& written = accounts.FieldByName(QStringLiteral("schema_type"));
        EXPECT_EQ(written.AsString(), QString::fromLatin1(c.written)) << c.stored;
        EXPECT_EQ(written.IsNull(), c.writtenNull) << c.stored;
    }
}

TEST(ContragentIdEditor, IsCaptionedAsThePartysIdentifier)
{
    TfrmDirectoryItemContragentId editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Идентификатор стороны"));
    TfrmDirectoryItemContrAccounts accounts;
    EXPECT_EQ(accounts.windowTitle(), QStringLiteral("Счет контрагента"));
}

} // namespace
