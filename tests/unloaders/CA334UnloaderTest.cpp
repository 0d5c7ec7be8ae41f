/*
 * Checks the converter of form CA334, a change of withholding tax, in its two outputs: the
 * exchange file, which is also loaded back, and the print file, which adds a footer and feeds the
 * print form. The fixture first enters the parties, the account and the section, because names and
 * the section type are looked up there and not stored in the order. Documents are then compared
 * through text rows without ids, after a copy, a direct load or a trip through the program's
 * writer and loader. The signer comes from the parameter store, so print tests set it before they
 * unload.
 */
#include "../xmldocs/XmlDocsTestSupport.h"

#include "core/settings/ParamStores.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/iso/CA332Unloader.h"
#include "unloaders/iso/CA334Unloader.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Used as order_desc_id for new orders, for the registry lookup and for finding the linked print
// form in rpt_rel_od.
constexpr int kTaxChangeOrder = 1147;

// Gives the piece from the first marker through the end of the second, both included, or a null
// string when one is missing. In ab<x>1</x>c with the markers <x> and </x>, start is 2 and end is
// 6, so mid takes 6 + 4 - 2 = 8 characters: <x>1</x>.
QString Between(const QString& text, const QString& from, const QString& to)
{
    const qsizetype start = text.indexOf(from);
    const qsizetype end = text.indexOf(to, start);
    return start < 0 || end < 0 ? QString() : text.mid(start, end + to.size() - start);
}

} // namespace

// Unlike an instruction CA332, this order has no owner rows: its intermediaries hang on the
// document itself, and the old and new beneficiary are columns of the body.
class CA334UnloaderTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here; otherwise the inserts would run without the preparation the base
        // class was to make.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These names appear as Nm beside the party codes in the file's header.
        Exec(QStringLiteral("insert into persons (person_code, short_name) values ('T57D', 'Депозитарий'), "
                            "('T57C', 'Участник')"));
        // The description is what the print file shows as SectionTypeName; it is reached from the
        // order's section through the section's type.
        Exec(QStringLiteral("insert into section_types (section_type, description) values "
                            "('T57', 'Основной раздел')"));
        Exec(QStringLiteral("insert into accounts (account_code, person_code) values ('T57407010001', 'T57C')"));
        // Person, account and section codes must agree with those AddChange writes, or the order's
        // section would have no type to find.
        Exec(QStringLiteral("insert into sections (person_code, account_code, section_code, section_type) values "
                            "('T57C', 'T57407010001', 'T5700000001', 'T57')"));
    }

    // A change of the participant T57C to the depository T57D with two
    // intermediaries and a referred document; its document id.
    int AddChange(const char* optionNumber = "'001'", const QString& number = QStringLiteral("CA334-1"))
    {
        // The optionNumber argument is an SQL literal with its quotes, since it goes into the
        // insert as it stands.
        const int doc = AddOrder(kTaxChangeOrder, number);
        Exec(QStringLiteral("update orders set deposit_c = 'T57D', contrag_c = 'T57C' where doc_id = %1").arg(doc));
        Exec(QStringLiteral("insert into tax_deduction_change_order (doc_id, outgoing_number, deponent, section_id, "
                            "account, section, action_type, reference, isin, security_code, option_number, "
                            "option_type, securities_quantity, old_beneficiary_code, old_withholding_tax_rate, "
                            "new_beneficiary_code, new_withholding_tax_rate, withholding_tax_currency) values "
                            "(%1, 'OUT-4', 'T57P', null, 'T57407010001', 'T5700000001', 'DVCA', 'CA-REF-4', "
                            "'RU0009029540', 'T57SEC', %2, 'CASH', 1250, 'OLD1', 30, 'NEW1', 10.5, 'RUB')")
                 .arg(doc)
                 .arg(QLatin1String(optionNumber)));
        // The same number fills each %3, so n = 2 gives the number 2, the code INT-CODE-2 and a
        // name ending in 2. The ids are negative, as document 57 gives -571 and -572, which keeps
        // them apart from the positive ids a copy assigns. No owner id is set.
        for (int n : {1, 2})
            Exec(QStringLiteral("insert into beneficiary_order_intermediaries (beneficiary_order_intermediaries_id, "
                                "doc_id, intermediary_number, intermediary_code, intermediary_name) values "
                                "(%1, %2, '%3', 'INT-CODE-%3', 'Посредник %3')")
                     .arg(-(doc * 10 + n))
                     .arg(doc)
                     .arg(n));
        // The negated document id serves as the key, which leaves room for one such row per
        // document; a second would need another id.
        Exec(QStringLiteral("insert into tax_deduction_change_order_docs (refered_doc_id, doc_id, doc_name, doc_number, "
                            "doc_date) values (%1, %2, 'Справка о статусе', 'DOC-9', timestamp '2024-01-15 00:00:00')")
                 .arg(-doc)
                 .arg(doc));
        return doc;
    }

    // The forPrint flag chooses between the two outputs; the print file has a Footer that the
    // exchange file lacks.
    QString Unload(int doc, const QString& name, bool forPrint = false)
    {
        const QString file = m_dir.file(name);
        unloader->UnloadToFile(doc, file, forPrint);
        return file;
    }

    QString BodyRow(int doc)
    {
        // The deponent is left out because the file does not carry it: a loaded document could not
        // match in that column. The copy test checks it separately.
        return Scalar(QStringLiteral("select row(outgoing_number, section_id, account, section, action_type, "
                                     "reference, isin, security_code, option_number, option_type, securities_quantity, "
                                     "old_beneficiary_code, old_withholding_tax_rate, new_beneficiary_code, "
                                     "new_withholding_tax_rate, withholding_tax_currency)::text "
                                     "from tax_deduction_change_order where doc_id = %1")
                          .arg(doc))
            .toString();
    }
    QString Details(int doc)
    {
        // Casting both kinds of row to text gives the union a single column, so the intermediaries
        // and the referred documents come back in one string. Ids are left out because they differ
        // between a document and its copy.
        return Column(QStringLiteral("select row(intermediary_number, intermediary_code, intermediary_name)::text "
                                     "from beneficiary_order_intermediaries where doc_id = %1 "
                                     "union all select row(doc_name, doc_number, doc_date)::text "
                                     "from tax_deduction_change_order_docs where doc_id = %1")
                          .arg(doc));
    }

    std::unique_ptr<TCustomDocUnloader> unloader = MakeUnloader<T653_N_Unloader>(UnloaderCollection().Items(73));
};

// The exchange file in its schema's order: the parties with their names and
// issuer, the new and the old beneficiary, the intermediaries before the
// currency and the billing flag, the referred documents last.
TEST_F(CA334UnloaderTest, TheExchangeFileHoldsTheChangeInItsSchemasOrder)
{
    ASSERT_EQ(unloader->ClassName(), QStringLiteral("T653_N_Unloader"));
    const int doc = AddChange();
    // The new beneficiary comes before the old one here, the reverse of the column order in
    // AddChange. Rates and quantity appear without padding zeros, as 10.5, 30 and 1250, and the
    // referred document's timestamp is cut to its date.
    const QString expected =
        QStringLiteral(
            "<CorporateActionInstruction><AppHdr>"
            "<Fr><OrgId><Nm>Участник</Nm><Id><OrgId><Othr><Id>T57C</Id><Issr>KVBR</Issr></Othr></OrgId></Id></OrgId></Fr>"
            "<To><OrgId><Nm>Депозитарий</Nm><Id><OrgId><Othr><Id>T57D</Id><Issr>KVBR</Issr></Othr></OrgId></Id></OrgId>"
            "</To><BizMsgIdr>CA334-1</BizMsgIdr><MsgDefIdr>seev.033.001.04</MsgDefIdr><BizSvc>CA334</BizSvc>"
            "<CreDt>%1</CreDt></AppHdr>"
            "<Document><CorpActnInstr>"
            "<OthrDocId><Id><AcctSvcrDocId>OUT-4</AcctSvcrDocId></Id></OthrDocId>"
            "<CorpActnGnlInf><CorpActnEvtId>CA-REF-4</CorpActnEvtId><EvtTp><Cd>DVCA</Cd></EvtTp>"
            "<UndrlygScty><FinInstrmId><ISIN>RU0009029540</ISIN><OthrId><Id>T57SEC</Id><Tp><Prtry>KVBR</Prtry></Tp>"
            "</OthrId></FinInstrmId></UndrlygScty></CorpActnGnlInf>"
            "<AcctDtls><SfkpgAcct>T57407010001/KRZD/T5700000001</SfkpgAcct></AcctDtls>"
            "<CorpActnInstr><OptnNb><Nb>001</Nb></OptnNb><OptnTp><Cd>CASH</Cd></OptnTp>"
            "<SctiesQty><InstdOrQtyToRcv><InstdQty><Qty><Unit>1250</Unit></Qty></InstdQty></InstdOrQtyToRcv>"
            "</SctiesQty></CorpActnInstr>"
            "<SplmtryData><Envlp><XtnsnDt><UpdWhldgTax>"
            "<NewBnfcryDtls><ClntId>NEW1</ClntId><WhldgTaxRate>10.5</WhldgTaxRate></NewBnfcryDtls>"
            "<OldBnfcryDtls><ClntId>OLD1</ClntId><WhldgTaxRate>30</WhldgTaxRate></OldBnfcryDtls>"
            "<IntrmyPties><IntrmyNb>1</IntrmyNb><IntrmyCd>INT-CODE-1</IntrmyCd><IntrmyNm>Посредник 1</IntrmyNm></IntrmyPties>"
            "<IntrmyPties><IntrmyNb>2</IntrmyNb><IntrmyCd>INT-CODE-2</IntrmyCd><IntrmyNm>Посредник 2</IntrmyNm></IntrmyPties>"
            "<CcyOptn>RUB</CcyOptn><BillngInd>true</BillngInd></UpdWhldgTax>"
            "<RfrdDocInf><DocNm>Справка о статусе</DocNm><Nb>DOC-9</Nb><RltdDt>2024-01-15</RltdDt></RfrdDocInf>"
            "</XtnsnDt></Envlp></SplmtryData></CorpActnInstr></Document></CorporateActionInstruction>")
            .arg(Utc("2024-03-01 00:00:00"));
    EXPECT_EQ(Body(Unload(doc, QStringLiteral("ca334.xml"))), expected);
}

// The option is a number (element Nb) or a code (element Cd): the file keeps
// the element that fits, and a file of either kind loads the column back.
TEST_F(CA334UnloaderTest, TheOptionIsWrittenAsNumberOrCodeAndReadFromEither)
{
    const struct
    {
        const char* value;
        const char* element;
    } cases[] = {
        {"001", "<OptnNb><Nb>001</Nb></OptnNb>"},
        {"UNSO", "<OptnNb><Cd>UNSO</Cd></OptnNb>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is wrapped in quotes to make the SQL literal AddChange expects. The pointer
        // from constData stays valid because the temporary byte array lives until the whole
        // statement ends.
        const int doc = AddChange(QStringLiteral("'%1'").arg(QLatin1String(c.value)).toLatin1().constData());
        const QString file = Unload(doc, QStringLiteral("option.xml"));
        // Cutting out OptnNb alone keeps the case to its subject; both the wrapper and its inner
        // element have to match.
        EXPECT_EQ(Between(Body(file), QStringLiteral("<OptnNb>"), QStringLiteral("</OptnNb>")), QLatin1String(c.element));
        const int loaded = AddOrder(kTaxChangeOrder, QStringLiteral("CA334-2"));
        // Loading goes into a new order without a body, so option_number there can have come from
        // the file alone, whether it stood in Nb or in Cd.
        unloader->LoadFromFile(file, loaded, 0);
        EXPECT_EQ(BodyRow(loaded), BodyRow(doc));
        EXPECT_EQ(Details(loaded), Details(doc));
    }
}

// Without a security code there is no other identification at all: it would
// hold only its fixed type, in the exchange file and in print.
TEST_F(CA334UnloaderTest, NoSecurityCodeLeavesNoOtherIdentification)
{
    const int doc = AddChange();
    Exec(QStringLiteral("update tax_deduction_change_order set security_code = null where doc_id = %1").arg(doc));
    // Both outputs are checked, because an element left out of one could still appear in the
    // other.
    for (bool forPrint : {false, true}) {
        SCOPED_TRACE(forPrint);
        const QString body = Body(Unload(doc, QStringLiteral("nocode.xml"), forPrint));
        EXPECT_TRUE(body.contains(QLatin1String("<FinInstrmId><ISIN>RU0009029540</ISIN></FinInstrmId>")))
            << body.toStdString();
        // The search is for the bare name, so an opening, closing or empty tag would each be
        // found. The document's OthrDocId does not contain this text and cannot disturb the check.
        EXPECT_FALSE(body.contains(QLatin1String("OthrId"))) << body.toStdString();
    }
}

// The print file ends its document with the signer, the type of the
// section and the quantity in words; the exchange file has none of them.
TEST_F(CA334UnloaderTest, ThePrintFileEndsWithSignerSectionTypeAndQuantityInWords)
{
    // The signer has to be set before the print file is written, since the footer takes name and
    // position from this store and not from the order.
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Петров П. П."));
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Специалист"));
    const int doc = AddChange();
    const QString footer = Between(Body(Unload(doc, QStringLiteral("print.xml"), true)), QStringLiteral("<Footer>"),
                                   QStringLiteral("</Footer>"));
    // The footer is compared whole, so order matters too. The quantity 1250 in words ends with a
    // space, which belongs to the expected text.
    EXPECT_EQ(footer, QStringLiteral("<Footer><Signer><Name>Петров П. П.</Name><Position>Специалист</Position></Signer>"
                                     "<SectionTypeName>Основной раздел</SectionTypeName>"
                                     "<SecCountStr>одна тысяча двести пятьдесят </SecCountStr></Footer>"));
    EXPECT_FALSE(Body(Unload(doc, QStringLiteral("exchange.xml"))).contains(QLatin1String("Footer")));

    // a section the workstation does not know has no type: the element stays empty
    Exec(QStringLiteral("update tax_deduction_change_order set section = 'T57UNKNOWN' where doc_id = %1").arg(doc));
    // The function behind the footer is asked directly first; the check after it shows that the
    // element is still written, just empty, so a print form can rely on its presence.
    EXPECT_EQ(CA334SectionTypeName(doc), QString());
    EXPECT_TRUE(Body(Unload(doc, QStringLiteral("print2.xml"), true)).contains(QLatin1String("<SectionTypeName/>")));
}

// The print form the descriptor links lays out the print file: the change
// under its caption, the section type, the quantity in words, the
// intermediaries and the signer; a security without a code shows no code.
TEST_F(CA334UnloaderTest, ThePrintFormShowsTheSectionTypeAndTheQuantityInWords)
{
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("Петров П. П."));
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Специалист"));
    const int doc = AddChange();
    Exec(QStringLiteral("update tax_deduction_change_order set security_code = null where doc_id = %1").arg(doc));
    // The form is found through the descriptor's link, so the test lays out the file with the
    // template the database really assigns to this order.
    const int form = Scalar(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = %1").arg(kTaxChangeOrder))
                         .toInt();
    ASSERT_EQ(form, 152);
    // The template is taken as bytes and written unchanged, so its own encoding declaration still
    // holds; the transformation wants a file name and not a text.
    const QString xsl = m_dir.write(
        QStringLiteral("form.xsl"),
        Scalar(QStringLiteral("select rpt_template from rpt_templates where print_form_id = %1").arg(form)).toByteArray());
    TXMLDocHelper data;
    data.LoadFromFile(Unload(doc, QStringLiteral("print.xml"), true), true);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Each tag becomes a space, so that neighbouring cells do not run together, and simplified
    // then folds runs of white space into one. A caption and its value in separate cells can thus
    // be searched as one phrase, such as the option caption followed by 001.
    const QString text = data.TransformWithXSL(xsl).replace(tags, QStringLiteral(" ")).simplified();
    // These are captions joined with their values, so a value printed under the wrong caption
    // fails. The form shows the date 2024-01-15 as 15.01.2024, and the space that ends the
    // quantity in words is gone after simplified.
    for (const char* expected :
         {"Поручение на изменение ранее предоставленного налогового вычета", "Тип сообщения в КВБ 65/3N",
          "Номер счета депо T57407010001", "Раздел/субсчет депо T5700000001", "Тип раздела Основной раздел",
          "Номер опции 001", "Количество ценных бумаг (в штуках) 1250",
          "Количество ценных бумаг прописью одна тысяча двести пятьдесят", "Код нового бенефициара NEW1",
          "Прежняя ставка налога 30", "Посредник 2 INT-CODE-2 Посредник 2", "Справка о статусе DOC-9 15.01.2024",
          "Специалист", "Петров П. П."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // With security_code set to null above, even the caption of the code has to be missing, not
    // just its value.
    EXPECT_FALSE(text.contains(QStringLiteral("Код КВБ ценной бумаги"))) << text.toStdString();
}

// A copy takes the body, the intermediaries and the referred documents under new ids.
TEST_F(CA334UnloaderTest, ACopyTakesTheBodyWithItsDetailsUnderNewIds)
{
    const int source = AddChange();
    const int destination = AddOrder(kTaxChangeOrder, QStringLiteral("CA334-3"));
    unloader->CopyBody(source, destination);
    EXPECT_EQ(BodyRow(destination), BodyRow(source));
    EXPECT_EQ(Details(destination), Details(source));
    // Checked by itself because BodyRow leaves the deponent out: a copy must keep it, although a
    // file cannot.
    EXPECT_EQ(Scalar(QStringLiteral("select deponent from tax_deduction_change_order where doc_id = %1").arg(destination))
                  .toString(),
              QStringLiteral("T57P"));
    // The source's ids are negative, so two positive ones mean that both intermediaries were
    // copied and that each got a new id.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from beneficiary_order_intermediaries where doc_id = %1 and "
                                    "beneficiary_order_intermediaries_id > 0")
                         .arg(destination))
                  .toInt(),
              2);
}

// The program's writer and loader find the converter by the descriptor; the
// file loads into the same rows and is written again the same.
TEST_F(CA334UnloaderTest, TheProgramsWriterAndLoaderRoundTripTheChange)
{
    const int doc = AddChange();
    const QString file = Written(doc);
    // The program's writer has to give the same body as the direct call, which shows that it found
    // this converter and no other.
    EXPECT_EQ(Body(file), Body(Unload(doc, QStringLiteral("direct.xml"))));
    const int loaded = LoadedAsNew(file);
    // Were the loaded document the source itself, the comparisons that follow would pass without
    // proving anything.
    ASSERT_NE(loaded, doc);
    EXPECT_EQ(BodyRow(loaded), BodyRow(doc));
    EXPECT_EQ(Details(loaded), Details(doc));
    // Writing the loaded document again catches what the row readers do not cover, such as the
    // parties in the header. The separate name keeps the first file for the comparison.
    EXPECT_EQ(Body(Written(loaded, QStringLiteral("again.xml"))), Body(file));

    std::unique_ptr<TCustomDocUnloader> found;
    ASSERT_TRUE(UnloaderCollection().FindByOrderType(kTaxChangeOrder, found));
    EXPECT_EQ(found->ClassName(), QStringLiteral("T653_N_Unloader"));
    EXPECT_TRUE(unloader->IsMyFile(file));
    // Both converters take the same root element, so this real file of form CA334 has to be
    // refused by the CA332 converter on its form code.
    EXPECT_FALSE(MakeUnloader<T653Unloader>(UnloaderCollection().Items(72))->IsMyFile(file));
}
