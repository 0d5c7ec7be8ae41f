// The rules of the securities debiting orders: what the place of settlement
// asks of the receiver's documents, the place's certification phrase, the fund
// units' security and exchange and the deal amount a base document demands;
// the lookups on a copy of the chain's database, every code bound (a code with
// an apostrophe finds nothing and breaks nothing).
#include "pages/orders-operations/DebitingOrderRules.h"

#include "OrderPageTestSupport.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

TEST(DebitingOrderRulesTest, ThePlaceOfSettlementDecidesWhatTheReceiversDocumentsMustBe)
{
    // The three expected flags are independent of one another: a registrar holder with no
    // documents and a BIC raises both missing and bicForbidden.
    struct Case
    {
        const char* code;
        const char* bic;
        // How many identity documents the receiver has. The rows with 1 and 2 show that any of
        // them is too many for a depository.
        int documents;
        const char* receiverBic;
        bool forbidden;
        bool missing;
        bool bicForbidden;
    };
    // The BIC of the place is enough to make it a depository even with an empty code. With neither
    // code nor BIC, documents are required as for "RDK". The last row gives a receiver's BIC of
    // one space, which counts as none and so is not forbidden.
    const Case cases[] = {
        // A BIC names a depository: no documents, any BIC.
        {"", "MICEXRUMM", 1, "", true, false, false},
        {"", "MICEXRUMM", 0, "RBIC", false, false, false},
        // Another place's code is a depository too.
        {"MC0079900000", "", 2, "", true, false, false},
        // A registrar holder ("RDK", or no place): documents, and no BIC.
        {"RDK", "", 0, "", false, true, false},
        {"RDK", "", 0, "RBIC", false, true, true},
        {"", "", 1, "", false, false, false},
        {"QX0006100000", "", 1, " ", false, false, false},
    };
    for (const Case& c : cases) {
        // The expectations below print only true or false, so the trace adds the code, the BIC and
        // the number of documents that tell the rows apart.
        SCOPED_TRACE(testing::Message() << c.code << " / " << c.bic << " / " << c.documents);
        const TReceiverDocFaults faults = ReceiverDocFaults(QString::fromLatin1(c.code), QString::fromLatin1(c.bic),
                                                            c.documents, QString::fromLatin1(c.receiverBic));
        EXPECT_EQ(faults.documentsForbidden, c.forbidden);
        EXPECT_EQ(faults.documentsMissing, c.missing);
        EXPECT_EQ(faults.bicForbidden, c.bicForbidden);
    }
    // The messages are compared whole. Adjacent literals join without a separator, so the space at
    // the end of a piece belongs to the expected sentence.
    EXPECT_EQ(ReceiverDocumentsForbiddenMessage(),
              QStringLiteral("Для расчетов, проводимых через депозитарий, недопустимо наличие удостоверяющих "
                             "документов получателя"));
    EXPECT_EQ(ReceiverDocumentsMissingMessage(),
              QStringLiteral("Необходимо наличие удостоверяющих документов получателя для расчетов, проводимых через "
                             "реестродержателей / некоторых депозитариев"));
}

TEST(DebitingOrderRulesTest, ANaturalPersonReceiverHasNoBicWhateverThePlace)
{
    // The function is given no place at all: only the person's kind "I" together with a BIC that
    // is not blank gives a fault. A legal person "J" and an unset kind both pass.
    EXPECT_TRUE(IndividualBicForbidden(QStringLiteral("I"), QStringLiteral("RBIC")));
    EXPECT_FALSE(IndividualBicForbidden(QStringLiteral("I"), QStringLiteral("  ")));
    EXPECT_FALSE(IndividualBicForbidden(QStringLiteral("J"), QStringLiteral("RBIC")));
    EXPECT_FALSE(IndividualBicForbidden(QString(), QStringLiteral("RBIC")));
    EXPECT_EQ(IndividualBicMessage(), QStringLiteral("Не допускается заполнения поля BIC/BEI для физического лица"));
}

TEST(DebitingOrderRulesTest, TheCertifyingPlaceAsksForExactlyItsPhrase)
{
    struct Case
    {
        const char* code;
        const char* bic;
        const char* addInfo;
        // True when the place asks for the phrase and the additional information is not exactly
        // that phrase.
        bool wrong;
    };
    // "BONY" is recognised by its code, and the BIC both in its short form IRVTUS3N and with the
    // ending XXX. The ending ABC and the code in small letters do not match, so their empty text
    // passes.
    const Case cases[] = {
        {"BONY", "", "ELECTRONICALLY CERTIFIED", false},
        {"BONY", "", "", true},
        // The phrase with a full stop, in another case or among other words is not the phrase.
        {"", "IRVTUS3NXXX", "ELECTRONICALLY CERTIFIED.", true},
        {"", "IRVTUS3N", "electronically certified", true},
        {"", "IRVTUS3N", "RDR REG ELECTRONICALLY CERTIFIED", true},
        // Other places ask nothing; a BIC of another branch is another place.
        {"RDK", "", "", false},
        {"", "IRVTUS3NABC", "", false},
        {"bony", "", "", false},
    };
    // Code, BIC and text are printed with a failure, because every row is checked by the same
    // statement.
    for (const Case& c : cases)
        EXPECT_EQ(CertificationPhraseWrong(QString::fromLatin1(c.code), QString::fromLatin1(c.bic),
                                           QString::fromLatin1(c.addInfo)),
                  c.wrong)
            << c.code << " / " << c.bic << " / " << c.addInfo;
    EXPECT_EQ(CertificationPhraseMessage(),
              QStringLiteral("В поле «Дополнительная информация» должна быть указана фраза \"ELECTRONICALLY "
                             "CERTIFIED\""));
}

TEST(DebitingOrderRulesTest, ASecurityIsNotExchangedForItself)
{
    // Equal codes give the fault only when there is a code to compare; two empty ones are equal as
    // text but must not be reported here.
    EXPECT_TRUE(ExchangeCodesSame(QStringLiteral("PIF1"), QStringLiteral("PIF1")));
    EXPECT_FALSE(ExchangeCodesSame(QStringLiteral("PIF1"), QStringLiteral("PIF2")));
    // An empty security is left to the required check.
    EXPECT_FALSE(ExchangeCodesSame(QString(), QString()));
    EXPECT_EQ(ExchangeCodesSameMessage(QStringLiteral("PIF1")),
              QStringLiteral("Коды обмениваемых ценных бумаг совпадают <PIF1>"));
}

TEST(DebitingOrderRulesTest, WithoutAPlaceTheDealAmountAndItsBaseDocumentGoTogether)
{
    struct Case
    {
        const char* code;
        const char* bic;
        // The amount is passed as typed text, so the function has to read both a comma and a text
        // that is no positive number.
        const char* amount;
        // Whether one of the order's base documents has the option that demands the deal amount.
        bool priceBase;
        bool baseMissing;
        bool amountMissing;
    };
    // Without a place, an amount above zero and such a base must come together. "100" without the
    // base gives baseMissing and "100,50" with it passes. An empty amount, "0" and "-5" all count
    // as no amount and give amountMissing beside the base. With a code or a BIC of the place
    // neither flag is raised.
    const Case cases[] = {
        {"", "", "100", false, true, false},
        {"", "", "100,50", true, false, false},
        {"", "", "", true, false, true},
        {"", "", "0", true, false, true},
        {"", "", "-5", true, false, true},
        {"", "", "", false, false, false},
        // A place of settlement weighs neither.
        {"RDK", "", "100", false, false, false},
        {"", "MICEXRUMM", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " / " << c.bic << " / " << c.amount << " / " << c.priceBase);
        // The result carries two flags, and no row expects both: one needs an amount and no base,
        // the other a base and no amount.
        const TBasePriceFaults faults =
            BasePriceFaults(QString::fromLatin1(c.code), QString::fromLatin1(c.bic), QString::fromLatin1(c.amount),
                            c.priceBase);
        EXPECT_EQ(faults.baseMissing, c.baseMissing);
        EXPECT_EQ(faults.amountMissing, c.amountMissing);
    }
    EXPECT_EQ(PriceBaseMissingMessage(),
              QStringLiteral("Должен быть указан документ-основание с опцией \"Требуется указание суммы сделки\""));
    EXPECT_EQ(PriceAmountMissingMessage(),
              QStringLiteral("\"Сумма (цена) сделки\" должна быть больше 0, если указаны документы с опцией "
                             "\"Требуется указание суммы сделки\""));
}

TEST(DebitingOrderRulesTest, TheRedemptionsMessagesNameTheCode)
{
    // The code appears between angle brackets inside the sentence, so the user sees which security
    // or basis was refused.
    EXPECT_EQ(FundUnitSecurityMessage(QStringLiteral("SHR1")),
              QStringLiteral("Для указанной ценной бумаги <SHR1> операция 36/2 недопустима"));
    EXPECT_EQ(RedemptionBasisCodeMessage(QStringLiteral("ZZZZ")),
              QStringLiteral("Не допустимое значение кода основания операции <ZZZZ> для погашения паев 36/2"));
    // This message takes no argument: the account value 1 and the substring "RDR REG" are fixed
    // parts of its text.
    EXPECT_EQ(ReceiverRdrRegAccountMessage(),
              QStringLiteral("Поле \"ПОЛУЧАТЕЛЬ: Номер счета\" должно быть заполнено значением 1, т.к. в поле "
                             "\"Дополнительная информация\" есть подстрока \"RDR REG\""));
}

namespace {

// The rules above work on plain values, but these two lookups read tables, so their tests need the
// database that OrderPageTest provides.
class DebitingOrderLookupsTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base class returns only from its own SetUp. Without
        // this check the inserts below would still run, with the base's preparation unfinished.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The four securities differ in their issue type: MFUN, MPPC, SHAR and none. The three
        // bases differ in base_price and in_use, so that each condition of the lookup can fail
        // alone: TBPN does not ask for the amount, and TBPO asks for it but is not in use.
        Exec(QStringLiteral(
            "insert into securities (security_c, short_name, dc, isactive, issue_type) values "
            "('TPIFM', 'Паи ПИФ', 'KVB', 'Y', 'MFUN'), ('TPIFP', 'Паи ИП', 'KVB', 'Y', 'MPPC'),"
            "('TSHAR', 'Акции', 'KVB', 'Y', 'SHAR'), ('TNONE', 'Без типа', 'KVB', 'Y', null);"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, base_price, in_use, "
            "schema_type, version) values ('BASE', 'TBPY', 'TBPY', 'С суммой', 'Y', 'Y', 'PARTAD', 'FRD_11_01'),"
            "('BASE', 'TBPN', 'TBPN', 'Без суммы', 'N', 'Y', 'PARTAD', 'FRD_11_01'),"
            "('BASE', 'TBPO', 'TBPO', 'Не в ходу', 'Y', 'N', 'PARTAD', 'FRD_11_01')"));
    }
};

} // namespace

TEST_F(DebitingOrderLookupsTest, OnlyAFundsUnitsAreRedeemed)
{
    // A security without an issue type is no fund unit, and neither is a code that is not in the
    // table. "T'PIF" would end the SQL string early if the code were pasted into the query; bound
    // as a value it is merely not found.
    const std::pair<const char*, bool> cases[] = {
        {"TPIFM", true}, {"TPIFP", true}, {"TSHAR", false}, {"TNONE", false}, {"NOSUCH", false}, {"T'PIF", false},
    };
    for (const auto& [code, unit] : cases)
        EXPECT_EQ(IsFundUnitSecurity(QString::fromLatin1(code)), unit) << code;
}

TEST_F(DebitingOrderLookupsTest, ABaseDemandsTheDealAmountByItsDictionaryRowInUse)
{
    // TBPO is refused for its in_use alone, because its base_price is "Y" just like that of TBPY.
    // An empty code finds no row and demands nothing.
    const std::pair<const char*, bool> cases[] = {
        {"TBPY", true}, {"TBPN", false}, {"TBPO", false}, {"NOSUCH", false}, {"T'B", false}, {"", false},
    };
    for (const auto& [code, demands] : cases)
        EXPECT_EQ(BaseDemandsPrice(QString::fromLatin1(code)), demands) << code;
}
