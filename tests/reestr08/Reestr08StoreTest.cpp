// A REESTR08 file stored in a new document: every version gives back the rows
// of its source, a strict limit stops the load and leaves nothing, a cut limit
// cuts; and the copy of a document with its owner list, files and rests.
#include "Reestr08Support.h"

#include "core/Exceptions.h"
#include "core/data/ZeltTrans.h"
#include "../testsupport/ErrorOf.h"

namespace {

// Files are loaded into new documents and judged by what the database holds afterwards. Store
// creates the target and runs LoadFromFile in a transaction, returning the error as text; Snapshot
// reduces a document to text without keys, so a source and its stored copy can be compared
// directly. The target document itself is created before the transaction and stays after a
// failure, which lets the tests look for leftovers under its ids. The copy test takes another
// path, CopyBody, which reads the source's rows and needs no file.
class Reestr08Store : public Reestr08Test
{
protected:
    // The document's owner list and holder as text, without keys; what the
    // file does not carry left out (balances of a zero total, a tax status
    // without its exemption flag).
    QString Snapshot(int docId, int transitId)
    {
        // Owners are sorted by code and balances by registration number, so the text does not
        // depend on the order of insertion. concat_ws leaves nulls out together with their
        // separator, and coalesce gives an empty text for a document without owners.
        const QString holders = QStringLiteral(
            "select coalesce(string_agg(concat_ws('|', s.shareholder_category, s.shareholder_code, s.sh_scheme_name, "
            "s.account_code, s.account_type, s.name, s.inn, s.birthday, s.nationality, s.post_name, "
            "case when s.tax_exempt_indicator is not null then s.tax_status_code end, s.tax_exempt_indicator, s.pay_name, s.authorization_info, "
            "(select string_agg(concat_ws(':', b.state_reg_num, b.security_classification, b.ISIN_identifier, "
            "b.nominal_curency, b.nominal_value::numeric, b.total_quantity::numeric), ',' order by b.state_reg_num) "
            "from ol_sec_balances b where b.ol_shareholder_id = s.ol_shareholder_id and b.total_quantity::numeric <> 0)), "
            "E'\\n' order by s.shareholder_code), '') from ol_shareholders s join ol_register_list l "
            "on l.ol_register_id = s.ol_register_id where l.doc_id = %1").arg(docId);
        const QString body = QStringLiteral(
            "select concat_ws('|', issuer_code, issuer_name, corporate_action_code, record_date, message_function, "
            "information_indicator, out_doc_num, in_doc_num) from pg_register_of_shareholders where tranzit_doc_id = %1")
                                 .arg(transitId);
        // The documents of the holder enter as a count, so their number is compared but not their
        // content.
        const QString holder = QStringLiteral(
            "select concat_ws('|', account_number, account_type, person_name, ogrn, country, postal_index, address, "
            "firm_or_person, (select count(*) from person_reg_docs d where d.person_id = p.person_dtl_id and "
            "d.person_type = 'D')) from pg_person_dtl_info p where tranzit_doc_id = %1 and person_type = 'D'")
                                   .arg(transitId);
        // Three parts in a fixed order, each after a line break: body, holder, owners. A missing
        // body or holder gives an empty part and not an error.
        return Scalar(body).toString() + QLatin1Char('\n') + Scalar(holder).toString() + QLatin1Char('\n') +
               Scalar(holders).toString();
    }

    // Stores the file into a new document inside a transaction, as the
    // document loader does; the error, empty when none.
    QString Store(const QString& fileName, const QString& version, TReestrDoc& target)
    {
        // Set before the load starts, so the caller knows the new ids even when the load fails and
        // can count what is left under them.
        target = NewReestrDoc(QStringLiteral("T-8"));
        const std::unique_ptr<TCustomDocUnloader> unloader = UnloaderOf(version);
        const int doc = target.doc;
        const int transit = target.transit;
        // The transaction lies inside ErrorOf, so the exception passes through it first and it can
        // roll back. The other way round the error would be caught before the transaction saw it,
        // and a failed load would look like a success.
        const QString error = ErrorOf<Exception>(
            [&] { InThreadTransaction([&] { unloader->LoadFromFile(fileName, doc, transit); }); });
        return error == QLatin1String("(no error)") ? QString() : error;
    }

    QString LinkedNumbers(int transitId)
    {
        // With both numbers null concat_ws returns an empty text, which compares equal to
        // QString().
        return Scalar(QStringLiteral("select concat_ws('|', linked_out_doc_num, linked_in_doc_num) from "
                                     "pg_register_of_shareholders where tranzit_doc_id = %1")
                          .arg(transitId))
            .toString();
    }
};

// One source is written in six versions, and each file is stored in a document of its own. The
// snapshot of the source is taken once, so the versions are compared with the same text and
// thereby with one another.
TEST_F(Reestr08Store, AFileOfEveryVersionGivesBackTheRowsOfItsSource)
{
    const TReestrDoc source = MakeReestrDoc();
    const QString expected = Snapshot(source.doc, source.transit);
    // Guards against a comparison of two empty snapshots; the removed owner SH-D has to be in the
    // text.
    ASSERT_TRUE(expected.contains(QStringLiteral("SH-D"))) << expected.toStdString();
    for (const char* version : {"2.0", "FRD_07_01", "FRD_11_01", "FCDR_2012_01", "FCDR_12_02", "FCDR_13_01"}) {
        const QString fileName = m_dir.filePath(QStringLiteral("out-%1.xml").arg(QLatin1String(version)));
        UnloaderOf(QLatin1String(version))->UnloadToFile(source.doc, fileName, false);
        TReestrDoc target;
        ASSERT_EQ(Store(fileName, QLatin1String(version), target), QString()) << version;
        EXPECT_EQ(Snapshot(target.doc, target.transit), expected) << version;
        // Only the first version carries the linked document's numbers.
        EXPECT_EQ(LinkedNumbers(target.transit),
                  QLatin1String(version) == QLatin1String("2.0") ? QStringLiteral("L-O|L-I") : QString())
            << version;
        // The rests are the securities of the list.
        EXPECT_EQ(Count(QStringLiteral("ol_order62_rest where tranzit_doc_id = %1").arg(target.transit)), 1) << version;
    }
}

// Both fields have a limit of 120 and get 121 characters in turn, so what differs is the
// treatment: the postal name stops the load, the nationality is shortened.
TEST_F(Reestr08Store, AStrictLimitStopsTheLoadAndACutLimitCuts)
{
    const QString over(121, QLatin1Char('N'));
    const auto file = [](const QString& nationality, const QString& postName) {
        return QStringLiteral(
                   "<REGISTER_OF_SHAREHOLDERS><version>FRD_07_01</version><header><link><out_doc_num>O</out_doc_num>"
                   "</link></header><issuer><id><id>I</id></id><name>N</name></issuer><register_list><shareholder>"
                   "<shareholder_id><id>S1</id></shareholder_id><shareholder_info><nationality>%1</nationality>"
                   "<postal_name><name>%2</name></postal_name></shareholder_info><security_balance><security>"
                   "<state_reg_num>R-1</state_reg_num></security><total><units>3</units></total></security_balance>"
                   "</shareholder></register_list></REGISTER_OF_SHAREHOLDERS>")
            .arg(nationality, postName);
    };
    TReestrDoc refused;
    const QString error = Store(ReestrFile(file(QStringLiteral("RU"), over)), QStringLiteral("FRD_07_01"), refused);
    EXPECT_TRUE(error.contains(QStringLiteral("превышает максимально допустимое значение 120"))) << error.toStdString();
    // Neither the body nor a list may remain, which shows that the transaction took back whatever
    // had been written before the limit was met.
    EXPECT_EQ(Count(QStringLiteral("pg_register_of_shareholders where tranzit_doc_id = %1").arg(refused.transit)), 0);
    EXPECT_EQ(Count(QStringLiteral("ol_register_list where doc_id = %1").arg(refused.doc)), 0);

    TReestrDoc cut;
    ASSERT_EQ(Store(ReestrFile(file(over, QStringLiteral("P"))), QStringLiteral("FRD_07_01"), cut), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select length(s.nationality) from ol_shareholders s join ol_register_list l on "
                                    "l.ol_register_id = s.ol_register_id where l.doc_id = %1")
                         .arg(cut.doc))
                  .toInt(),
              120);
}

// Without the element the list becomes "ADD", and "CHN" is taken as it stands. "ADDX" has four
// characters against a limit of 3 and stops the load instead of being cut to "ADD".
TEST_F(Reestr08Store, ARegisterListCategoryIsTakenAndDefaultsToAdd)
{
    const auto file = [](const QString& category) {
        return QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>FCDR_12_02</version><register_list>%1<shareholder>"
                              "<shareholder_id><id>S1</id></shareholder_id></shareholder></register_list>"
                              "</REGISTER_OF_SHAREHOLDERS>")
            .arg(category);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"", "ADD"}, {"<register_list_category>CHN</register_list_category>", "CHN"}};
    for (const auto& [element, category] : cases) {
        TReestrDoc target;
        ASSERT_EQ(Store(ReestrFile(file(QLatin1String(element))), QStringLiteral("FCDR_12_02"), target), QString());
        EXPECT_EQ(Scalar(QStringLiteral("select string_agg(register_list_category, ',') from ol_register_list where "
                                        "doc_id = %1")
                             .arg(target.doc))
                      .toString(),
                  QLatin1String(category));
    }
    TReestrDoc refused;
    EXPECT_TRUE(Store(ReestrFile(file(QStringLiteral("<register_list_category>ADDX</register_list_category>"))),
                      QStringLiteral("FCDR_12_02"), refused)
                    .contains(QStringLiteral("превышает максимально допустимое значение 3")));
}

// A broken file stops the load with one error that names the file, the line
// and, inside an owner, his ordinal in the file (the removed ones counted)
// and his code; nothing of the document is left.
TEST_F(Reestr08Store, ABrokenFileNamesWhereItBrokeAndTheOwnerAndLeavesNothing)
{
    // One owner a line: the removed one on the second, the third owner on the fourth.
    const QString third = QStringLiteral(
        "<shareholder><shareholder_id><id>SH-I</id></shareholder_id><shareholder_info><birthday>1980-06-30</birthday>"
        "<postal_name><name>P</name></postal_name></shareholder_info><authorization_info>A</authorization_info>"
        "<security_balance><security><state_reg_num>R-1</state_reg_num></security><total><units>5.5</units></total>"
        "</security_balance></shareholder>");
    const QString good = QStringLiteral(
        "<REGISTER_OF_SHAREHOLDERS><version>FRD_07_01</version><register_list>\n"
        "<shareholder_id><id>SH-D</id></shareholder_id>\n"
        "<shareholder><shareholder_id><id>SH-L</id></shareholder_id></shareholder>\n%1\n"
        "</register_list></REGISTER_OF_SHAREHOLDERS>").arg(third);
    // Changes a copy of the third owner and puts it in place of the original, so the line numbers
    // and the two owners before him stay as they are.
    const auto inThird = [&](const char* from, const QString& to) {
        return QString(good).replace(third, QString(third).replace(QLatin1String(from), to));
    };
    // The removed SH-D counts as the first and SH-L as the second, which makes SH-I number 3
    // although he is only the second shareholder element.
    const QString owner = QStringLiteral("(владелец № 3, shareholder_id/id \"SH-I\")");
    // One broken text with the parts its error must contain. An empty reason matches any text, so
    // for the tag left open just the file, the line and the owner are checked.
    struct TCase
    {
        const char* name;
        QString text;
        const char* reason; // a part of the error
        const char* line;   // the line it names
        QString holder;     // the owner it names; empty: none
    };
    const TCase cases[] = {
        {"a 121-character postal name", inThird("<name>P</name>", QStringLiteral("<name>%1</name>").arg(QString(121, QLatin1Char('P')))),
         "Количество символов в поле name превышает максимально допустимое значение 120", "Строка 4", owner},
        {"a 255-character authorization", inThird(">A<", QStringLiteral(">%1<").arg(QString(255, QLatin1Char('A')))),
         "Количество символов в поле authorization_info превышает максимально допустимое значение 254", "Строка 4",
         owner},
        {"\"2024-13-01\" as a birthday", inThird("1980-06-30", QStringLiteral("2024-13-01")),
         "'2024-13-01' - неверная дата в поле birthday", "Строка 4", owner},
        {"\"1,5,0\" as units", inThird("5.5", QStringLiteral("1,5,0")), "'1,5,0' - неверное число в поле units",
         "Строка 4", owner},
        {"a tag left open", inThird("</authorization_info>", QString()), "", "Строка 4", owner},
        {"a 4-character list category", QString(good).replace(QStringLiteral("<register_list>\n"),
                                                              QStringLiteral("<register_list><register_list_category>ADDX"
                                                                             "</register_list_category>\n")),
         "Количество символов в поле register_list_category превышает максимально допустимое значение 3", "Строка 2",
         QString()},
    };
    TReestrDoc stored;
    // The unchanged text has to load first; only then does a refusal below come from the one
    // change made.
    ASSERT_EQ(Store(ReestrFile(good, QStringLiteral("good.xml")), QStringLiteral("FRD_07_01"), stored), QString());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fails if a replacement found nothing, in which case the text would still be the valid
        // one.
        ASSERT_NE(c.text, good);
        const QString fileName = ReestrFile(c.text, QStringLiteral("broken.xml"));
        TReestrDoc refused;
        const QString error = Store(fileName, QStringLiteral("FRD_07_01"), refused);
        ASSERT_NE(error, QString());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Файл \"%1\"").arg(fileName))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.line) + QLatin1Char('\r'))) << error.toStdString();
        if (!c.holder.isEmpty())
            EXPECT_TRUE(error.contains(c.holder)) << error.toStdString();
        else
            EXPECT_FALSE(error.contains(QStringLiteral("владелец №"))) << error.toStdString();
        // The refused document exists, but its body row and its lists must be gone, whichever step
        // of the load had failed.
        EXPECT_EQ(Count(QStringLiteral("pg_register_of_shareholders where tranzit_doc_id = %1").arg(refused.transit)), 0);
        EXPECT_EQ(Count(QStringLiteral("ol_register_list where doc_id = %1").arg(refused.doc)), 0);
    }
}

// Two sources are copied: one with an owner list, a file and a rest, and a bare one with just a
// body and a rest. The ids of the source rows are kept to prove that the copy made new rows and
// did not move the old ones.
TEST_F(Reestr08Store, ACopyTakesTheListWithNewIdsTheFilesAndTheRests)
{
    const TReestrDoc source = MakeReestrDoc();
    AddTransitRest(source.transit, "1-01-00001-A", "ESVU", "", "RU0000000001", Day(2000, 1, 2));
    const int file = Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) values "
                                           "('a.xml', 'XML', 'body', 'N') returning file_id"))
                         .toInt();
    // The file hangs on the document through this link; the copy is looked up later by the same
    // relation type.
    Exec(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (%1, 'TRNZT_FILE', %2)")
             .arg(source.doc)
             .arg(file));
    const TReestrDoc bare = NewReestrDoc(QStringLiteral("B-8"));
    Insert(QStringLiteral("pg_register_of_shareholders"), {{"tranzit_doc_id", bare.transit}, {"issuer_code", "ISS-2"}});
    AddTransitRest(bare.transit, "2-02", "ESVU", "", "");

    // CopyBody gets transit ids only, so the target document has to exist beforehand. The copy
    // runs in a transaction, as the loads do.
    const auto copy = [&](const TReestrDoc& from) {
        const TReestrDoc to = NewReestrDoc(QStringLiteral("C-8"));
        InThreadTransaction([&] { UnloaderOf(QStringLiteral("FCDR_13_01"))->CopyBody(from.transit, to.transit); });
        return to;
    };
    const TReestrDoc copied = copy(source);
    EXPECT_EQ(Count(QStringLiteral("ol_shareholders s join ol_register_list l on l.ol_register_id = s.ol_register_id "
                                   "where l.doc_id = %1")
                        .arg(copied.doc)),
              3);
    // The three source owners must still be in the source list. Had the copy taken over their rows
    // by giving them a new list, this count would be 3 and not 0.
    EXPECT_EQ(Count(QStringLiteral("ol_shareholders where ol_shareholder_id in (%1, %2, %3) and ol_register_id <> %4")
                        .arg(source.legal)
                        .arg(source.individual)
                        .arg(source.removed)
                        .arg(source.list)),
              0);
    // The codes are made anew from the directory codes and the new ids.
    EXPECT_EQ(Count(QStringLiteral("ol_shareholders s join ol_register_list l on l.ol_register_id = s.ol_register_id "
                                   "where l.doc_id = %1 and s.shareholder_code in ('SH-L', 'SH-I')")
                        .arg(copied.doc)),
              0);
    // The comparison of the ids prints as "t" when they differ, so "t|a.xml" means that the copy
    // has its own files row under the same name and does not share the source's.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', f.file_id <> %2, f.file_name) from doc_file d join files f "
                                    "on f.file_id = d.file_id where d.doc_id = %1 and d.relation_type = 'TRNZT_FILE'")
                         .arg(copied.doc)
                         .arg(file))
                  .toString(),
              QStringLiteral("t|a.xml"));
    // Class, ISIN and registration date are compared along with the number, as a later merge
    // checks securities against these parts of a rest.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', state_regi, sec_class, isin_code, reg_date::date) from "
                                    "ol_order62_rest where tranzit_doc_id = %1")
                         .arg(copied.transit))
                  .toString(),
              QStringLiteral("1-01-00001-A|ESVU|RU0000000001|2000-01-02"));
    EXPECT_EQ(Scalar(QStringLiteral("select issuer_code from pg_register_of_shareholders where tranzit_doc_id = %1")
                         .arg(copied.transit))
                  .toString(),
              QStringLiteral("ISS-1"));

    // Without register lists only the body, files and rests are copied.
    const TReestrDoc fromBare = copy(bare);
    // A document without lists gets none in the copy, not even an empty one, while its rest still
    // comes over.
    EXPECT_EQ(Count(QStringLiteral("ol_register_list where doc_id = %1").arg(fromBare.doc)), 0);
    EXPECT_EQ(Count(QStringLiteral("ol_order62_rest where tranzit_doc_id = %1").arg(fromBare.transit)), 1);
}

} // namespace
