// The party identification codes list and its item editor.
#include "directories/requisites/ShareholderDtls.h"

#include "editing/controls/CodeEdit.h"

#include "../editing/GridTestSupport.h"
#include "RequisiteListTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Checks that an identification code carries either a scheme or an issuer, but not both, first in
// the list's check and then in the item editor. The fixture adds a dictionary scheme, stores codes
// for person 7 and binds a list to the opened rows. The last test follows a new code from the add
// button through the editor to the posted row, and on to the table once the batch is written.
const QString kTaxpayer = QStringLiteral("Идентификатор налогоплательщика  в стране регистрации");

class ShareholderDtlsTest : public RequisiteListTest
{
protected:
    void SetUp() override
    {
        RequisiteListTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the dictionary is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddDictionaryRows("SCHM", {{"ZSC1", "Схема для проверки"}});
    }

    // Codes of person 7, each row "id, 'identifier', scheme, issuer" (null or quoted).
    std::unique_ptr<TKVBBatchQuery> Codes(const QStringList& values = {})
    {
        // Each string fills the first four columns as raw SQL, so the caller writes the quotes or
        // null itself.
        for (const QString& row : values)
            Exec(QStringLiteral("insert into ol_codes (ol_codes_id, id, scheme_name, issuer, person_id, person_type) "
                                "values (%1, 7, 'PL')").arg(row));
        return PersonRows(QStringLiteral("ol_codes"), QStringLiteral("ol_codes_id"));
    }

    // The list is given the addresses of the keys and the rows, so both have to outlive it; the
    // tests declare the rows before the list for that reason.
    std::unique_ptr<TfrmShareholderDtls> MakeList(TDataSet& rows)
    {
        auto list = std::make_unique<TfrmShareholderDtls>();
        list->SetIndexList(&keys);
        list->SetDataSet(&rows);
        return list;
    }
};

// A row with both is reported twice, also when an earlier row has only a
// scheme: which field must stay empty is decided row by row.
TEST_F(ShareholderDtlsTest, ARowWithBothASchemeAndAnIssuerFailsOnBoth)
{
    // Only 990002 breaks the rule. Its neighbours with a single field each show that a scheme in
    // one row does not forbid an issuer in another.
    auto rows = Codes({QStringLiteral("990001, 'A1', 'ZSC1', null"), QStringLiteral("990002, 'A2', 'ZSC1', 'TXID'"),
                       QStringLiteral("990003, 'A3', null, 'LEI'")});
    auto list = MakeList(*rows);

    EXPECT_FALSE(list->SyntaxCheck());

    EXPECT_EQ(Reported(),
              (QStringList{QStringLiteral("Поле \"Наименование схемы кодировки\" не должно быть заполнено"),
                           QStringLiteral("Поле \"Организация, ведущая справочник/Тип идентификатора\" не должно "
                                          "быть заполнено")}));
    for (const TErrorInfo& error : OrderSyntaxChecker().ListError()) {
        // The key values belong to the derived error type, so the cast must succeed before they
        // can be compared. Both errors must point at row 990002.
        auto* info = dynamic_cast<const TDefaultErrorInfo*>(&error);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->KeyValues, QVariantList{990002});
    }
    // Nothing was cleared by the check.
    EXPECT_EQ(ShownValues(*rows, QStringLiteral("scheme_name")), QStringLiteral("ZSC1,ZSC1,"));
    // Values are joined by commas in row order and a null shows as nothing, hence the leading
    // comma for 990001.
    EXPECT_EQ(ShownValues(*rows, QStringLiteral("issuer")), QStringLiteral(",TXID,LEI"));
}

// Typing one code disables the other and clears what it held, on a row that
// was only being looked at as well; emptied again, the other is enabled again.
TEST_F(ShareholderDtlsTest, FillingOneCodeDisablesAndClearsTheOther)
{
    // The first case types an issuer over a stored scheme, so there is something to clear. The
    // second types a scheme into an empty row and checks only the locking and the name.
    struct Case
    {
        const char* scheme;
        const char* issuer;
        bool typeIssuer;
        const char* typed;
    } cases[] = {
        {"ZSC1", "", true, "TXID"},
        {"", "", false, "ZSC1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both cases insert the id 990001, so the row of the previous one has to go first.
        Exec(QStringLiteral("delete from ol_codes where person_id = 7"));
        auto rows = Codes({QStringLiteral("990001, 'A1', '%1', '%2'").arg(QString::fromUtf8(c.scheme), QString::fromUtf8(c.issuer))});
        TfrmShareholderDtlsItem editor;
        editor.SetDataSet(rows.get());
        TDBCodeEdit* typedInto = c.typeIssuer ? editor.edIssuer : editor.edSchemeName;
        TDBCodeEdit* other = c.typeIssuer ? editor.edSchemeName : editor.edIssuer;
        QLineEdit* otherName = c.typeIssuer ? editor.edSchemeNameName : editor.edIssuerName;
        const QString otherField = c.typeIssuer ? QStringLiteral("scheme_name") : QStringLiteral("issuer");
        // Before typing, the other edit must be open even where it holds the only code, otherwise
        // the later read-only check would prove nothing.
        ASSERT_FALSE(other->ReadOnly());
        ASSERT_EQ(otherName->text().isEmpty(), other->Text().isEmpty());

        // The text is set on the inner line edit without calling Edit on the rows first, so the
        // control itself has to bring the row into editing.
        typedInto->Edit()->setText(QString::fromUtf8(c.typed));

        EXPECT_EQ(typedInto->Text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(rows->FieldByName(typedInto->DataField()).AsString(), QString::fromUtf8(c.typed));
        // The field is checked as well as the edit, since clearing only the display would leave
        // both codes in the row.
        EXPECT_EQ(rows->FieldByName(otherField).AsString(), QString());
        EXPECT_EQ(other->Text(), QString());
        EXPECT_EQ(otherName->text(), QString());
        EXPECT_TRUE(other->ReadOnly());
        EXPECT_EQ((c.typeIssuer ? editor.edIssuerName : editor.edSchemeNameName)->text(),
                  c.typeIssuer ? kTaxpayer : QStringLiteral("Схема для проверки"));

        // Emptied again, the other edit may be filled again.
        typedInto->Edit()->clear();
        EXPECT_FALSE(other->ReadOnly());
    }
}

TEST_F(ShareholderDtlsTest, ACodeAddedThroughItsEditorTakesTheOwnersPersonCodeAndIsPosted)
{
    auto rows = Codes();
    auto list = MakeList(*rows);
    list->SetPersonType(QStringLiteral("O2"));
    // The owner's id is taken from the shared keys, and the person type from the list.
    keys.SetIndex(QStringLiteral("person_id"), 7);
    QString title;
    // Set up before the click, because the editor opens inside bt_AddClick and the callback has to
    // be waiting for it.
    WhenShown<TfrmShareholderDtlsItem>([&](TfrmShareholderDtlsItem& editor) {
        title = editor.windowTitle();
        rows->FieldByName(QStringLiteral("id")).SetAsString(QStringLiteral("7701234567"));
        rows->FieldByName(QStringLiteral("issuer")).SetAsString(QStringLiteral("TXID"));
    });

    list->bt_AddClick();

    EXPECT_EQ(title, QStringLiteral("Идентификация стороны (код)"));
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->State(), dsBrowse);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("person_type")).AsString(), QStringLiteral("O2"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("issuer")).AsString(), QStringLiteral("TXID"));
    // The test never sets this id, so a positive value shows that adding the row supplied one.
    EXPECT_GT(rows->FieldByName(QStringLiteral("ol_codes_id")).AsInteger(), 0);
    EXPECT_TRUE(list->Modified());
    EXPECT_TRUE(list->SyntaxCheck());

    // The owner's save writes it.
    const int id = rows->FieldByName(QStringLiteral("ol_codes_id")).AsInteger();
    // Posting leaves the row in the batch; only this call sends it to the table.
    rows->UpdateBatch();
    // The dash from coalesce proves that the scheme was stored as null and not as an empty string.
    // Without coalesce a null would turn the whole joined text into null.
    EXPECT_EQ(Scalar(QStringLiteral("select person_type || ' ' || id || ' ' || issuer || coalesce(scheme_name, '-') from "
                                    "ol_codes where ol_codes_id = %1").arg(id)).toString(),
              QStringLiteral("O2 7701234567 TXID-"));
}

} // namespace
