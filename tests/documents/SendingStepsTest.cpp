/*
 * Checks two steps around sending: verifying an order's inner signature and the right needed to
 * import from the trading system. For the signature, the fixture stores a sign statement under an
 * order descriptor and an order carrying a signature; CheckInnerSign() builds the text to verify
 * from that statement. The import goes to a fake dialog that counts how often it is shown.
 */
#include "core/text/CodePages.h"
#include "documents/rights/PermissionKeys.h"

#include "DocManagerTestSupport.h"
#include "fakes/FakeImportFromRTS.h"

namespace {

class SendingSteps : public DocManagerTest
{
protected:
    // An order whose one sign statement gives a Cyrillic line, with the signature given as stored text.
    int SignedOrder(const QString& signatur)
    {
        // The sign statement reaches the order through its descriptor by sql_type 'SGN'. The %d in
        // it stands for the order's id, and the doubled quotes give single ones inside the stored
        // statement.
        Exec(QStringLiteral(
            "insert into order_descriptors (order_desc_id, order_type_id, isactive) "
            "select 990101, min(order_type_id), 'Y' from order_codes;"
            "insert into sqls (sql_id, sql_str, description, sec_id) values "
            "('ZT_SGN', 'select ''Иванов'' as name, contrag_c from orders where doc_id = %d', null, null);"
            "insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values (990101, 'ZT_SGN', 'SGN', 1)"));
        const int id = AddOrder(QStringLiteral("RCVD"), 990101);
        Exec(QStringLiteral("update orders set signatur = '%1' where doc_id = %2").arg(signatur).arg(id));
        return id;
    }
};

TEST_F(SendingSteps, TheInnerSignatureIsTheHexTextOfTheSignatureOverTheOrdersSignTextInTheAnsiCodePage)
{
    // The statement's one row as signed text: its two columns parted by a tab and closed by a line
    // feed, then turned into ANSI bytes. Signing the UTF-8 bytes would give another text because
    // of the Cyrillic name.
    const QByteArray signedText = UnicodeToAnsi(QStringLiteral("Иванов\tKVB000000000\n"));
    const struct
    {
        const char* name;
        QByteArray signature;
        bool valid;
    } cases[] = {
        {"its own", "signature of " + signedText, true},
        {"of another text", "signature of other", false},
    };
    for (const auto& c : cases) {
        // The descriptor and the statement have fixed ids, so the previous case's rows must go
        // before SignedOrder() inserts them again. The rows that refer to others are deleted
        // first.
        Exec(QStringLiteral("delete from sql_descriptors where order_desc_id = 990101; delete from sqls where sql_id = "
                            "'ZT_SGN'; delete from orders where order_desc_id = 990101; "
                            "delete from order_descriptors where order_desc_id = 990101"));
        const int order = SignedOrder(QString::fromLatin1(c.signature.toHex().toUpper()));
        EXPECT_EQ(manager.CheckInnerSign(order, false), c.valid) << c.name;
    }
}

TEST_F(SendingSteps, TheImportFromTheTradingSystemNeedsItsRight)
{
    FakeImportFromRTS dialog;
    // Without the right the dialog must not be shown at all; the call returns false after the
    // message.
    EXPECT_FALSE(manager.ImportFromRTS(5));
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("У Вас нет прав для совершения этой операции.")});

    Grant({PermissionKey::ImportFromCedrts});
    EXPECT_TRUE(manager.ImportFromRTS(5));
    EXPECT_EQ(dialog.shown, 1);
}

} // namespace
