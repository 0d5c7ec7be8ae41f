// XML print forms, letter files and the data files of report-engine print forms.
#include "core/dbf/HalcUtil.h"
#include "core/text/CodePages.h"
#include "documents/manager/InfoLetterKinds.h"
#include "documents/manager/PrintFormData.h"
#include "xml/XMLDocHelper.h"

#include "DocViewingTestSupport.h"
#include "PortFakes.h"

namespace {

// Fixture for the tests that need documents, a database and a working folder. It adds a helper
// that prepares a printable document and two readers that decode written files, so that assertions
// compare text instead of raw bytes.
class XmlPrintForm : public DocViewingTest
{
protected:
    // A transit document of a type in the category "POG" with a print form.
    int AddPartadDocument(const QString& type)
    {
        const int docId = AddTranzit(type);
        // The "not exists" guard lets the helper run for a type that is already in the category
        // without adding a second row. A single arg() call fills both %1 places, because it
        // replaces every occurrence of the lowest-numbered marker.
        Exec(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) select 'POG', '%1' where not exists "
                            "(select 1 from doc_type_categories where doc_tc_id = 'POG' and order_type_id = '%1')")
                 .arg(type));
        AddPrintForm(Descriptor(type, QStringLiteral("TRANZIT")), "<xsl/>", "css");
        return docId;
    }

    // The attribute of the element at the path of the XML text (in the encoding it declares).
    QString Attribute(const QByteArray& xml, const QString& path, const QString& name)
    {
        // The bytes go through a file so that the loader can apply the encoding named in the XML
        // declaration. Each call overwrites attribute.xml. The path is searched from the root
        // element, so it leaves out the root's own name.
        TXMLDocHelper doc;
        doc.LoadFromFile(WriteFile(QStringLiteral("attribute.xml"), xml), true);
        return doc.AttrText(doc.NodeByName(doc.Root(), path), name);
    }

    // A file written in the Windows code page, as text.
    QString AnsiText(const QString& fileName) { return AnsiToUnicode(ReadFile(fileName)); }

    FakeXSDContainer schemas;
};

TEST_F(XmlPrintForm, AnIsoTypeIsShownByTheIsoPreviewWithoutSideFiles)
{
    const int docId = AddTranzit(QStringLiteral("2SEEV012"));
    // An ISO type takes a separate route: the preview gets the document id directly, so no XML is
    // written and no PRINT folder is left in the work folder.
    manager.PrintDoc(docId, true, true);
    EXPECT_EQ(previews.calls, QStringList{QStringLiteral("ShowISODocumentPreview 2SEEV012 preview=1 %1").arg(docId)});
    EXPECT_TRUE(xmlWriter.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("work/PRINT"))));
}

TEST_F(XmlPrintForm, APartadFormIsValidatedAndCarriesItsSideFiles)
{
    const int docId = AddPartadDocument(QStringLiteral("ZV_POG"));
    // Makes the fake schema check report a failure, which leads to the question below. The stored
    // check result is a separate source of errors, and both must end up in error.xml.
    loading.validationError = QStringLiteral("Элемент 'x' не ожидается.");
    checkResults.stored = {QStringLiteral("Ошибка проверки")};
    const QString question = QStringLiteral(
        "Элемент 'x' не ожидается.\rДля анализа ошибок в экранной форме RIROd нажмите кнопку \"Проверить\".\r"
        "Для анализа ошибок в XML документе выгрузите документ (меню Документы -> Выгрузить) и используйте штатные "
        "средства. Подробнее см. в Руководстве пользователя.\rПродолжить печать документа?");
    // Answering No must stop the printing after the question, before any preview is opened.
    messages.Answer(IDNO);
    manager.ShowXMLPrintForm(docId, true);
    EXPECT_EQ(MessageTexts(), QStringList{question});
    EXPECT_TRUE(previews.calls.isEmpty());

    messages.Answer(IDYES);
    // The same document with Yes as the answer. The second argument is now false, which shows up
    // as preview=0 in the recorded call.
    manager.ShowXMLPrintForm(docId, false);
    EXPECT_EQ(previews.calls, QStringList{QStringLiteral("ShowHTMLPreview ~file.xml template.xsl preview=0")});
    // The contents recorded by the preview fake are still available here although the print folder
    // has been removed. The names are sorted so that the comparison does not depend on the order
    // of the keys. The schema used for the check is not among the files handed to the preview.
    QStringList names = previews.files.keys();
    names.sort();
    EXPECT_EQ(loading.calls.last(), QStringLiteral("Check ~file.xml schema.xsd"));
    // The count covers both calls above, the refused one and the accepted one, because they share
    // this container.
    EXPECT_EQ(schemas.copies.size(), 2);
    EXPECT_EQ(names, (QStringList{QStringLiteral("error.xml"), QStringLiteral("style_def.css"),
                                  QStringLiteral("template.xsl"), QStringLiteral("winf.xml"), QStringLiteral("zelt_dicts.xml"),
                                  QStringLiteral("~file.xml")}));
    // Without a covering letter the document itself stands in its place.
    EXPECT_EQ(previews.files.value(QStringLiteral("winf.xml")), previews.files.value(QStringLiteral("~file.xml")));
    // error.xml is in the Windows code page, so it is converted before the Russian text is
    // searched. It must hold the stored result and also a line saying that the document failed the
    // format check.
    const QString errors = AnsiToUnicode(previews.files.value(QStringLiteral("error.xml")));
    EXPECT_TRUE(errors.contains(QStringLiteral("<result>Ошибка проверки</result>")));
    EXPECT_TRUE(errors.contains(QStringLiteral("<result>Документ не соответствует формату ПАРТАД</result>")));
    EXPECT_TRUE(errors.contains(QStringLiteral("<time>")));
    // The second word is taken from the recorded call itself, so this pins only the document id at
    // the start and X_P at the end, whatever stands between them.
    EXPECT_EQ(xmlWriter.calls.last(), QStringLiteral("%1 %2 X_P").arg(docId).arg(xmlWriter.calls.last().section(QLatin1Char(' '), 1, 1)));
    // The print folder is gone once the form was printed.
    EXPECT_TRUE(Folders(m_dir.file(QStringLiteral("work"))).isEmpty());
}

TEST_F(XmlPrintForm, TheFooterNamesTheOperationNumberAndDate)
{
    const int docId = AddTranzit(QStringLiteral("ZV_FTR"));
    Exec(QStringLiteral("update documents set doc_num = 'T-5', doc_date = timestamp '2024-03-01 00:00' where doc_id = %1;"
                        "update order_codes set order_name = 'Выписка' where order_type_id = 'ZV_FTR'")
             .arg(docId));
    // The transit document is dated at midnight and its footer shows the date alone. The order
    // further down has the time 10:15:30 and shows it in full.
    EXPECT_EQ(manager.GetPrintFooter(docId), QStringLiteral("Выписка №T-5 от 01.03.2024&bCтр. &p из &P"));
    // Index 28 is the letter right after "&b": 7 letters of the name, a space, "№T-5", " от ", 10
    // characters of date and "&b" fill positions 0 to 27. The letter must be the Latin C, which
    // looks just like the Cyrillic one, so a careless retyping of the footer text would fail here.
    EXPECT_EQ(manager.GetPrintFooter(docId).at(28), QLatin1Char('C'));
    // Once an alternative name is set it takes the place of order_name, which is still filled in.
    Exec(QStringLiteral("update order_codes set alt_order_name = 'Отчет' where order_type_id = 'ZV_FTR'"));
    EXPECT_TRUE(manager.GetPrintFooter(docId).startsWith(QStringLiteral("Отчет №T-5")));

    // An order has no transit row: its own descriptor names it, with its number and date.
    const int order = AddOrder(QStringLiteral("EDIT"), Descriptor(QStringLiteral("ZV_ORD"), QStringLiteral("ORDER")),
                               QStringLiteral("KVB000000000"), QStringLiteral("P-7"));
    Exec(QStringLiteral("update documents set doc_date = timestamp '2024-04-02 10:15:30' where doc_id = %1;"
                        "update order_codes set order_name = 'Поручение' where order_type_id = 'ZV_ORD'")
             .arg(order));
    EXPECT_EQ(manager.GetPrintFooter(order), QStringLiteral("Поручение №P-7 от 02.04.2024 10:15:30&bCтр. &p из &P"));
}

TEST(PrintFormAmounts, TheAmountPathsOfATypeComeFromItsRow)
{
    // Each path carries its own WordsFormat, so amounts of one order type can be written in words
    // differently: 4 for the first path and 3 for the second. The order of the list is part of
    // what is checked.
    const QList<TAmountPath> payment = OrderAmountPaths(QStringLiteral("19/4"));
    ASSERT_EQ(payment.size(), 3);
    EXPECT_STREQ(payment[0].Path, "Document/MF190/pay_sum");
    EXPECT_EQ(payment[0].WordsFormat, 4);
    EXPECT_EQ(payment[1].WordsFormat, 3);
    EXPECT_EQ(OrderAmountPaths(QStringLiteral("38/1")).size(), 1);
    // The type tests are exact.
    EXPECT_TRUE(OrderAmountPaths(QStringLiteral("19/45")).isEmpty());
    EXPECT_EQ(TransitAmountPaths(QStringLiteral("4RESTR39")),
              (QStringList{QStringLiteral("transaction/quantity/units"), QStringLiteral("transaction/settlement_amount/amount")}));
    EXPECT_EQ(TransitAmountPaths(QStringLiteral("5CUST04")).size(), 13);
    // A type without amount paths gives an empty list, not an error.
    EXPECT_TRUE(TransitAmountPaths(QStringLiteral("5RESTR07")).isEmpty());
}

TEST_F(XmlPrintForm, AmountsInWordsAreWrittenBesideTheOrdersAmounts)
{
    // The file holds only two amounts although type 19/4 has three paths, so a path with no
    // matching element must not stop the others from being filled.
    const QString file = WriteFile(QStringLiteral("order.xml"),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ORDER><Document><MF190><pay_sum>12.50</pay_sum>"
                                   "<cash_amount>3</cash_amount></MF190></Document></ORDER>");
    AddOrderAmountsInWords(file, QStringLiteral("19/4"));
    const QByteArray xml = ReadFile(file);
    // Only the presence of the words is checked, not their text. The path may start at MF190
    // although that element lies one level lower, under Document.
    EXPECT_FALSE(Attribute(xml, QStringLiteral("MF190/pay_sum"), QStringLiteral("amount_in_writing")).isEmpty());
    EXPECT_FALSE(Attribute(xml, QStringLiteral("MF190/cash_amount"), QStringLiteral("amount_in_writing")).isEmpty());
}

TEST_F(XmlPrintForm, PrintNamesAreLookedUpByTheirCodesAndTheSecondPartIsDatedOnAWorkingDay)
{
    // The doubled quote is SQL escaping, so the stored code is SELL'ER. It makes sure that a code
    // containing an apostrophe can be looked up without breaking the query.
    Exec(QStringLiteral("insert into persons (person_id, person_code, name, short_name) values "
                        "(990001, 'SELL''ER', 'Продавец', 'Прод'), (990002, 'BUYER', 'Покупатель', 'Пок')"));
    struct Case
    {
        const char* date;
        const char* secondPart;
    };
    // The second part is dated on the next working day: Friday 2024-03-01 skips the weekend to
    // Monday 2024-03-04, and Tuesday 2024-03-05 at 18:00 gives Wednesday 2024-03-06 with the time
    // dropped. The last row has no date at all.
    for (const Case& c : {Case{"<date>2024-03-01</date>", "2024-03-04"}, // a Friday
                          Case{"<datetime>2024-03-05 18:00:00</datetime>", "2024-03-06"},
                          Case{"", ""}}) {
        SCOPED_TRACE(c.date);
        TXMLDocHelper xml;
        xml.LoadFromString(QStringLiteral("<doc><header><doc_date>%1</doc_date></header>"
                                          "<seller><dep_code>SELL'ER</dep_code></seller><buyer><dep_code>NOBODY</dep_code></buyer>"
                                          "<securities><security><scnd_part/></security><security><scnd_part/></security></securities></doc>")
                               .arg(QString::fromUtf8(c.date)));
        AddPrintNames(xml, QStringLiteral("2201"));
        const QByteArray text = xml.AsString().toUtf8();
        EXPECT_EQ(Attribute(text, QStringLiteral("seller/dep_code"), QStringLiteral("name")), QStringLiteral("Продавец"));
        // An unknown code adds no name and raises no error. A null QString equals an empty one, so
        // this accepts both a missing and an empty attribute.
        EXPECT_EQ(Attribute(text, QStringLiteral("buyer/dep_code"), QStringLiteral("name")), QString());
        // Both securities must get the date, hence 2. Without a document date the search is for an
        // empty scnd_part_date attribute, and none may have been written.
        EXPECT_EQ(xml.AsString().count(QStringLiteral("scnd_part_date=\"%1\"").arg(QString::fromUtf8(c.secondPart))),
                  QString::fromUtf8(c.secondPart).isEmpty() ? 0 : 2);
    }
    TXMLDocHelper limits;
    limits.LoadFromString(QStringLiteral("<doc><buyer_limits><buyer_limit><buyer_code>BUYER</buyer_code></buyer_limit>"
                                         "<buyer_limit><buyer_code>NONE</buyer_code></buyer_limit></buyer_limits></doc>"));
    AddPrintNames(limits, QStringLiteral("2204"));
    // Type 2204 writes the short name, where 2201 above writes the full one. Together the two
    // counts show that the known buyer got its name and the unknown code NONE got no name
    // attribute, not even an empty one.
    EXPECT_EQ(limits.AsString().count(QStringLiteral("name=\"Пок\"")), 1);
    EXPECT_EQ(limits.AsString().count(QStringLiteral("name=")), 1);
}

TEST_F(XmlPrintForm, DictionariesAreGroupedByName)
{
    // The count of 2 further down relies on these being the only countries in the table.
    Exec(QStringLiteral("insert into countries (country_code, short_name) values ('RU', 'Россия'), ('KZ', 'Казахстан')"));
    const QString file = m_dir.file(QStringLiteral("zelt_dicts.xml"));
    WriteDictsXML(file, QString(), QString());
    TXMLDocHelper xml;
    xml.LoadFromFile(file, true);
    QStringList dicts;
    int countries = 0;
    // Walks the direct children of the root and skips nodes that are not elements, such as
    // whitespace text, which have no name attribute to read.
    for (xmlNodePtr dict = xml.Root()->children; dict; dict = dict->next) {
        if (dict->type != XML_ELEMENT_NODE)
            continue;
        dicts << xml.AttrText(dict, QStringLiteral("name"));
        if (dicts.last() == QLatin1String("COUNTRIES"))
            for (xmlNodePtr item = dict->children; item; item = item->next)
                countries += item->type == XML_ELEMENT_NODE;
    }
    // Comparing the list with its sorted copy without duplicates proves two things at once: the
    // groups are in name order, and no name opens a second group. COUNTRIES, INPR, COUNTRIES would
    // fail, because the copy would be COUNTRIES, INPR.
    QStringList sorted = dicts;
    sorted.sort();
    sorted.removeDuplicates();
    EXPECT_EQ(dicts, sorted);
    EXPECT_TRUE(dicts.contains(QStringLiteral("INPR")));
    EXPECT_EQ(countries, 2);
    EXPECT_TRUE(AnsiText(file).contains(QStringLiteral("<item name=\"RU\">Россия</item>")));
}

TEST_F(XmlPrintForm, TheCoveringLetterCarriesTheSidesNamesAndTheTransferAgent)
{
    const int docId = AddTranzit(QStringLiteral("ZV_CVR"));
    // No letter is linked to the document yet, so the function reports false. The calling print
    // form then uses the document itself instead.
    EXPECT_FALSE(WriteCoveringLetterXML(docId, m_dir.file(QStringLiteral("none.xml"))));
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, name) values ('ORIG01', 'Отправитель'), ('RECP01', 'Получатель');"
                        "update tranzit_docs set originator_code = 'ORIG01', recipient_code = 'RECP01' where doc_id = %1")
             .arg(docId));
    // The letter has empty CONTRAGENT elements and a DOC element marked with
    // TRANSFER_AGENT_CONTRACT, but no names and no agent. Whatever is checked below was therefore
    // added while writing the file.
    LinkFile(docId, QStringLiteral("CVR_LET"),
             WriteFile(QStringLiteral("letter.xml"), "<LETTER><ORIGINATOR><CONTRAGENT/></ORIGINATOR><RECIPIENT><CONTRAGENT/>"
                                                     "</RECIPIENT><DOC TRANSFER_AGENT_CONTRACT=\"YES\"/></LETTER>"),
             QStringLiteral("CVR_LET"));
    const QString file = m_dir.file(QStringLiteral("winf.xml"));
    EXPECT_TRUE(WriteCoveringLetterXML(docId, file));
    const QByteArray xml = ReadFile(file);
    // The names come from tranzit_contragents, found by the originator and recipient codes stored
    // on the transit document.
    EXPECT_EQ(Attribute(xml, QStringLiteral("ORIGINATOR/CONTRAGENT"), QStringLiteral("name")), QStringLiteral("Отправитель"));
    EXPECT_EQ(Attribute(xml, QStringLiteral("RECIPIENT/CONTRAGENT"), QStringLiteral("name")), QStringLiteral("Получатель"));
    EXPECT_TRUE(xml.contains("<TRANSFER_AGENT><CONTRAGENT><CONTRAGENT_CODE>KVB000000000</CONTRAGENT_CODE>"));
}

TEST_F(XmlPrintForm, TheErrorFileIsWrittenOnlyWithResultsOrWhenABlankIsAsked)
{
    const int docId = AddTranzit(QStringLiteral("ZV_ERR"));
    const QString file = m_dir.file(QStringLiteral("error.xml"));
    // With no results, no extra text and no blank asked for, no file may appear. The order of the
    // three calls matters, since this check needs a folder where error.xml was never written.
    manager.DownloadErrorXML(docId, file, false, QString());
    EXPECT_FALSE(QFileInfo::exists(file));
    // The true flag asks for the file even when there is nothing to report: it then has a time but
    // no result element.
    manager.DownloadErrorXML(docId, file, true, QString());
    const QString blank = AnsiText(file);
    EXPECT_TRUE(blank.contains(QStringLiteral("<error><time>")));
    EXPECT_FALSE(blank.contains(QStringLiteral("<result>")));
    // An extra message counts as a result, so it is enough to have the file written without asking
    // for a blank. The blank from the previous call is already there and must be replaced.
    manager.DownloadErrorXML(docId, file, false, QStringLiteral("Нет подписи"));
    EXPECT_TRUE(AnsiText(file).contains(QStringLiteral("<result>Нет подписи</result>")));
}

TEST(InfoLetterKinds, TheFirstBytesChooseTheProposedExtension)
{
    struct Case
    {
        QByteArray head;
        const char* ext;
    };
    // The match is exact and starts at the first byte: upper-case HTML, a leading space, RTF
    // without its opening brace, or PK after 40 spaces all leave the extension empty.
    const Case cases[] = {
        {"<html><body>", "htm"},
        {"{\\rtf1\\ansi", "rtf"},
        {"PK\x03\x04", "zip"},
        {"<HTML>", ""},
        {" <html>", ""},
        {"\\rtf1\\", ""},
        {QByteArray(40, ' ') + "PK", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfoLetterSaveKind(c.head).DefaultExt, QString::fromUtf8(c.ext)) << c.head.constData();
    // An unrecognised kind still gets a usable filter that shows all files.
    EXPECT_EQ(InfoLetterSaveKind("x").Filter, QStringLiteral("Все файлы (*.*)|*.*"));
}

TEST_F(XmlPrintForm, ALettersFileIsSavedUnderTheNameChosenForItsKind)
{
    const int docId = AddDocument(QStringLiteral("INFOLET"), QStringLiteral("RCVD"));
    LinkFile(docId, QStringLiteral("DOC_BINARY"), WriteFile(QStringLiteral("letter.rtf"), "{\\rtf1\\ansi text}"),
             QStringLiteral("DOC_BINARY"));
    // Sets the answer of the fake save dialog before the download, so the file goes to a known
    // place.
    dialogs.saveName = m_dir.file(QStringLiteral("saved.rtf"));
    EXPECT_TRUE(manager.DownloadDoc(docId));
    // The filter offers the recognised kind first and all files after it, and the last word is the
    // proposed extension. The literal begins with an extra space, which mid(1) removes.
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral(" Save  Текст в формате rtf(*.rtf)|*.rtf|Все файлы (*.*)|*.* rtf").mid(1)});
    EXPECT_EQ(ReadFile(dialogs.saveName), QByteArray("{\\rtf1\\ansi text}"));
    // The copy made in the work folder for saving must not stay behind.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("work/letter.rtf"))));
    // A letter whose name ends in lower-case ".rtf" is opened by the desktop's program, not the word processor.
    manager.ShowBinaryDoc(docId, true, nullptr);
    EXPECT_TRUE(word.calls.isEmpty());
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("Open letter.rtf exists=1")});
}

TEST_F(XmlPrintForm, TheReportEnginesDataFilesGetTheirWidthsAndTheSignerIsQuoted)
{
    const int descriptor = Descriptor(QStringLiteral("ZV_DBFR"), QStringLiteral("ORDER"));
    // The arg() call fills only %1, so %s and %d remain in the stored statements as places for the
    // signer's details and the document id. The first statement has no description and its data
    // goes to order.dbf; the second one's description names its file.
    Exec(QStringLiteral(
             "insert into sqls (sql_id, sql_str, description) values "
             "('ZV_R1', 'select ''%s''::varchar(40) as sign_fio, ''%s''::varchar(40) as sign_pos, 12.5::numeric(12,2) as pay_sum, "
             "1.2345::numeric(12,4) as rate_credi, %d as doc_id', null), "
             "('ZV_R2', 'select 7.25::numeric(12,2) as pay_sum, %d as doc_id', 'second.dbf');"
             "insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values (%1, 'ZV_R1', 'RPT', 1), (%1, 'ZV_R2', 'RPT', 2)")
             .arg(descriptor));
    // The apostrophe would end the SQL string early if the name were put into the statement
    // unescaped. The value must come back unchanged in SIGN_FIO.
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_FIO"), QStringLiteral("О'Брайен"));
    ParamStore()->SetPBNS(QStringLiteral("SIGNER_POS"), QStringLiteral("Директор"));
    const int order = AddOrder(QStringLiteral("EDIT"), descriptor);
    const QString folder = m_dir.file(QStringLiteral("dbf"));
    QDir().mkpath(folder);
    manager.WriteReportDBFs(order, folder);
    struct Expected
    {
        const char* file;
        const char* field;
        // Zero means that the width and decimals are not compared for this field, only its
        // presence.
        int width;
        int decimals;
    };
    // RATE_CREDI is selected with four decimals but stored with three, so the widths come from the
    // field's own rule and not from the query's type.
    for (const Expected& e : {Expected{"order.dbf", "PAY_SUM", 18, 2}, Expected{"order.dbf", "RATE_CREDI", 18, 3},
                              Expected{"second.dbf", "PAY_SUM", 0, 0}}) {
        SCOPED_TRACE(e.field);
        TDbfTable table;
        table.SetTableName(folder + QLatin1Char('/') + QString::fromUtf8(e.file));
        table.Open();
        bool found = false;
        for (const TDbfFieldSpec& spec : table.FieldSpecs())
            if (spec.name.compare(QString::fromUtf8(e.field), Qt::CaseInsensitive) == 0) {
                // Set before the width test, so that a missing column fails the check after the
                // loop instead of passing because nothing was compared.
                found = true;
                // Only the first statement's amounts have widths of their own.
                if (e.width == 0)
                    continue;
                EXPECT_EQ(spec.width, e.width);
                EXPECT_EQ(spec.decimals, e.decimals);
            }
        EXPECT_TRUE(found);
        // Only the first statement selects the signer's name, so the second file has no such field
        // to read.
        if (QLatin1String(e.file) == QLatin1String("order.dbf"))
            EXPECT_EQ(table.FieldByName(QStringLiteral("SIGN_FIO")).AsString(), QStringLiteral("О'Брайен"));
    }
}

} // namespace
