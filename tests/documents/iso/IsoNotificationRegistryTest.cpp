/*
 * Checks the registry that leads from a message type's code to its versions per format set, and
 * from a version to the class that makes the document object. Most tests only read the one shared
 * instance through Registry(), so they do not influence each other; the test of programming errors
 * fills a registry of its own. The test with threads has to come before any other use of the
 * shared instance, or it would no longer see the first use. The counts, identifiers and the full
 * table repeat the registrations by hand, so a new type or version has to be entered in several
 * tests.
 */
#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/ISONotifications.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <thread>
#include <vector>

namespace {

// Gives the shared instance as a const reference, so the tests that go through it can look types
// up but not register any.
const IISONotificationManager& Registry()
{
    return TISONotificationManager::GetInstance();
}

} // namespace

// Runs first in its program: the threads below make the first use of the registry.
TEST(IsoNotificationRegistryTest, ThreadsAskingAtOnceGetTheOneRegistryWholeFromTheFirstUse)
{
    // Both vectors get their full size before the threads start. Each thread writes only the
    // elements of its own index, so no lock is needed and nothing is moved in memory meanwhile.
    std::vector<const IISONotificationManager*> seen(8, nullptr);
    std::vector<qsizetype> counts(8, 0);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop variable changes while the threads already
    // run.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, &counts, i] {
            seen[i] = &TISONotificationManager::GetInstance();
            // The count is taken inside the thread, right after the instance is obtained. Taken
            // after the joins it would say nothing about a registry seen half filled.
            counts[i] = seen[i]->GetTypes().size();
        });
    // The results may be read only after all threads have been joined.
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < seen.size(); ++i) {
        // The main thread asks for the instance here for the first time in this test, and must get
        // the same address as the eight threads.
        EXPECT_EQ(seen[i], &Registry()) << i;
        EXPECT_EQ(counts[i], 35) << i;
    }
}

TEST(IsoNotificationRegistryTest, HoldsTheFiveFormatSetsWithTheLastOneCurrent)
{
    // The identifiers are not consecutive: 21 is left out, so an identifier cannot be worked out
    // from the version text.
    const std::pair<int, const char*> schemas[] = {{19, "1.0"}, {20, "2.0"}, {22, "3.0"}, {23, "4.0"}, {24, "5.0"}};
    for (const auto& [id, version] : schemas) {
        const IISOSchemaDescriptor* s = Registry().GetSchemaByID(id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_EQ(s->GetVersion(), QLatin1String(version)) << id;
    }
    // An unknown identifier answers null and does not raise, so callers have to check the result.
    EXPECT_EQ(Registry().GetSchemaByID(21), nullptr);
    ASSERT_NE(Registry().GetCurrentSchema(), nullptr);
    EXPECT_EQ(Registry().GetCurrentSchema()->GetID(), 24);
}

TEST(IsoNotificationRegistryTest, TypesCarryTheirDescriptorKindCategoryAndVersions)
{
    struct Case
    {
        const char* id;
        int descriptor;
        int documentType;
        const char* category;
        int schema;
        int docVersion;
        int printForm;
    };
    // Kind 2 stands with the transit types and 1 with the orders, as the table further down shows.
    // Each row picks one format set: for 2SEMT014 set 23 must give version 99 with print form 199,
    // and for CA331 set 20 gives version 176 with print form 151.
    const Case cases[] = {
        {"2SEEV012", 167, 2, "edoMeetingNotifications", 24, 173, 212},
        {"2SEMT014", 254, 2, "edoCorpActionNotifications", 23, 99, 199},
        {"CA041", 163, 1, "edoVotingInstructions", 19, 187, 54},
        {"CA331", 212, 1, "kvbCorpActionInstructions", 20, 176, 151},
        {"SM131", 251, 1, "kvbCorpActionInstructions", 24, 289, 240},
    };
    for (const Case& c : cases) {
        const IISONotificationType* t = Registry().GetTypeByID(QLatin1String(c.id));
        // The pointer checks are fatal because the next lines use the pointer. They end the whole
        // test, so the cases after a missing type are not looked at.
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->GetDescriptor(), c.descriptor) << c.id;
        EXPECT_EQ(t->GetDocumentType(), c.documentType) << c.id;
        EXPECT_EQ(t->GetCategoryID(), QLatin1String(c.category)) << c.id;
        const IISOMessageVersion* v = t->GetVersionBySchemaID(c.schema);
        ASSERT_NE(v, nullptr) << c.id;
        EXPECT_EQ(v->GetID(), c.docVersion) << c.id;
        EXPECT_EQ(v->GetXSLTemplateID(), c.printForm) << c.id;
        // A version points back to its format set, which must be the one it was looked up by.
        EXPECT_EQ(v->GetSchema()->GetID(), c.schema) << c.id;
    }
    // A type without a version for an older format set answers none for it.
    EXPECT_EQ(Registry().GetTypeByID(QStringLiteral("CA044"))->GetVersionBySchemaID(22), nullptr);
}

TEST(IsoNotificationRegistryTest, EveryTypeIsUniqueAndWrittenInTheCurrentFormatSet)
{
    const QList<const IISONotificationType*> types = Registry().GetTypes();
    // The size must be asserted first, because first() and last() need a list that is not empty.
    ASSERT_EQ(types.size(), 35);
    EXPECT_EQ(types.first()->GetID(), QStringLiteral("2SEEV012"));
    EXPECT_EQ(types.last()->GetID(), QStringLiteral("SM131"));
    QSet<QString> ids;
    for (const IISONotificationType* t : types) {
        // The code is looked up before it is inserted, so the second appearance of a duplicate
        // fails and is named in the output.
        EXPECT_FALSE(ids.contains(t->GetID())) << t->GetID().toStdString();
        ids.insert(t->GetID());
        // 24 is the current format set. A type without a version there could not be loaded by code
        // that takes the version of the current schema, as the message tests do.
        EXPECT_NE(t->GetVersionBySchemaID(24), nullptr) << t->GetID().toStdString();
    }
}

// The code must match in full and in case: ND004 is known, nd004 is not, and an unregistered code
// is simply not supported.
TEST(IsoNotificationRegistryTest, FindsTypesByTheirExactCode)
{
    EXPECT_TRUE(TISONotificationManager::Supported(QStringLiteral("ND004")));
    EXPECT_FALSE(TISONotificationManager::Supported(QStringLiteral("nd004")));
    EXPECT_FALSE(TISONotificationManager::Supported(QStringLiteral("65/2")));
}

// Every type in registration order: kind, document class, descriptor, category,
// description and its versions per schema (schema:version/print form).
TEST(IsoNotificationRegistryTest, TypesAreRegisteredAsTheTableGivesThem)
{
    // In the first row, 22:164/158 means that format set 22 has version 164 with print form 158. A
    // type lists only the sets it has a version for, so CA044 starts at 23. Several types may
    // share one document class, as 2SEEV041 to 2SEEV044 do. A new registration needs its row at
    // the same position here, and the count of 35 in the other tests has to follow.
    const QStringList expected = {
"2SEEV012|TRANZIT|T2SEEV012|167|edoMeetingNotifications|Сообщение о собрании|22:164/158,23:239/165,24:173/212",
        "2SEEV021|TRANZIT|T2SEEV021|166|edoMeetingNotifications|Сообщение об отмене собрания|22:163/158,23:238/164,24:174/213",
        "2SEEV061|TRANZIT|T2SEEV061|169|edoMeetingNotifications|Прием/отказ инструкции|22:165/158,23:240/166,24:199/214",
        "2SEEV082|TRANZIT|T2SEEV082|170|edoMeetingNotifications|Сообщение об итогах собрания|22:166/158,23:241/167,24:205/215",
        "2ND005|TRANZIT|T2ND005|256|edoMeetingNotifications|Статус требования по созыву собрания|23:294/245,24:297/248",
        "2SEEV041|TRANZIT|T2SEEV041|172|edoVotingInstructions|Документ о голосовании|22:167/158,23:242/168,24:265/216",
        "2SEEV042|TRANZIT|T2SEEV041|173|edoVotingInstructions|Список раскрывшихся и не голосовавших владельцев|22:168/158,23:243/169,24:266/217",
        "2SEEV043|TRANZIT|T2SEEV041|174|edoVotingInstructions|Список нераскрывшихся владельцев|22:169/158,23:244/170,24:267/218",
        "2SEEV044|TRANZIT|T2SEEV041|220|edoVotingInstructions|Список владельцев|23:263/180,24:268/219",
        "2ND004|TRANZIT|T2SEEVND004|257|edoVotingInstructions|Требование созыва|23:295/246,24:298/249",
        "2ADMI041|TRANZIT|T2ADMI041|175|edoProcessingNotifications|Уведомление о приеме/отказе в приеме сообщения|22:170/158,23:245/171,24:269/220",
        "2ADMI042|TRANZIT|T2ADMI041|176|edoProcessingNotifications|Сообщение о присвоении КВБ референса КД|22:171/158,23:246/172,24:270/221",
        "2ADMI021|TRANZIT|T2ADMI021|177|edoProcessingNotifications|Сообщение об отказе в приеме (по техническим причинам)|22:172/158,23:247/173,24:271/222",
        "2SEEV031|TRANZIT|T2SEEV031|226|edoCorpActionNotifications|Уведомление о проведении КД (CANO)|22:178/158,23:248/174,24:272/223",
        "2SEEV034|TRANZIT|T2SEEV034|228|edoCorpActionNotifications|Сообщение о статусе инструкции по КД (CAIS)|22:180/158,23:250/176,24:273/224",
        "2SEEV038|TRANZIT|T2SEEV038|229|edoCorpActionNotifications|Сообщение о КД в свободном тексте (CANA)|22:181/158,23:251/177,24:274/225",
        "2SEEV039|TRANZIT|T2SEEV039|230|edoCorpActionNotifications|Сообщение об отмене КД (CACN)|22:182/158,23:252/178,24:275/226",
        "2SEEV411|TRANZIT|T2SEEV411|232|edoCorpActionNotifications|Уведомление о статусе Запроса на отмену инструкции по КД (CACS)|22:184/158,23:254/181,24:276/227",
        "2SEMT014|TRANZIT|T2SEMT014|254|edoCorpActionNotifications|Сообщение о статусе инструкции о движении внутри позиции (IPMS) (о сохранении блокировки ц/б)|23:99/199,24:291/242",
        "2ND001|TRANZIT|T2ND001|233|edoCorpActionNotifications|Ведомость предварительных извещений о движении (CAPAR)|22:185/158,23:255/182,24:277/228",
        "2ND002|TRANZIT|T2ND002|234|edoCorpActionNotifications|Статус ведомости предварительных извещений о движении|22:186/158,23:256/183,24:278/229",
        "2ND003|TRANZIT|T2ND003|252|edoCorpActionNotifications|Ведомость предварительных извещений о движении (CAPAR)|23:97/197,24:292/243",
        "2SEEV033|TRANZIT|T2SEEV033|227|edoCorpActionInstructions|Инструкция по КД (CAIN)|22:179/158,23:249/175,24:279/230",
        "2SEEV040|TRANZIT|T2SEEV040|231|edoCorpActionInstructions|Запрос на отмену инструкции по КД|22:183/158,23:253/179,24:280/231",
        "2SEMT013|TRANZIT|T2SEMT013|253|edoCorpActionInstructions|Инструкция о движении внутри позиции (IPMI) (о сохранении блокировки ц/б для участия в КД)|23:98/198,24:290/241",
        "2SEEV382|TRANZIT|T2SEEV382|241|edoCorpActionInstructions|Сообщение о номерах платежных поручений и/или других документах, подтверждающих оплату депонентом приобретаемых ЦБ в свободном тексте (CANA)|23:198/192,24:281/232",
        "CA041|ORDER|TCA041|163|edoVotingInstructions|Документ о голосовании|19:187/54,20:190/151,22:193/158,23:257/184,24:282/233",
        "CA042|ORDER|TCA041|164|edoVotingInstructions|Список раскрывшихся, но не голосовавших владельцев|19:188/54,20:191/151,22:194/158,23:258/185,24:283/234",
        "CA043|ORDER|TCA041|165|edoVotingInstructions|Список нераскрывшихся номинальных держателей|19:189/54,20:192/151,22:195/158,23:259/186,24:284/235",
        "CA044|ORDER|TCA041|219|edoVotingInstructions|Список владельцев|23:262/189,24:285/236",
        "ND004|ORDER|TND004|255|edoVotingInstructions|Требование созыва|23:293/244,24:296/247",
        "CA331|ORDER|TCA331|212|kvbCorpActionInstructions|Инструкция по КД|20:176/151,22:196/158,23:260/187,24:286/237",
        "CA401|ORDER|TCA401|225|kvbCorpActionInstructions|Запрос на отмену инструкции по корпоративному действию|22:175/158,23:261/188,24:287/238",
        "CA382|ORDER|TCA382|240|kvbCorpActionInstructions|Сообщение об оплате (CANA)|23:197/191,24:288/239",
        "SM131|ORDER|TSM131|251|kvbCorpActionInstructions|Поручение депонента на сохранение блокировки ц/б для участия в КД в случае дефолта|23:177/196,24:289/240",
    };
    QStringList actual;
    for (const IISONotificationType* t : Registry().GetTypes()) {
        QStringList versions;
        QString documentClass;
        // The fixed ascending order makes the joined versions match the table's text. 21 is no
        // registered format set, so it must add nothing.
        for (int schema : {19, 20, 21, 22, 23, 24}) {
            if (const IISOMessageVersion* v = t->GetVersionBySchemaID(schema)) {
                versions << QStringLiteral("%1:%2/%3").arg(schema).arg(v->GetID()).arg(v->GetXSLTemplateID());
                // Overwritten with each version found, so the name that reaches the row is that of
                // the newest format set.
                documentClass = v->GetMessageClass().Name;
            }
        }
        // The order of the parts has to follow the columns of the table above: code, kind, class,
        // descriptor, category, description, versions.
        actual << QStringList{t->GetID(), IsoDocumentTypeName(t->GetDocumentType()), documentClass,
                              QString::number(t->GetDescriptor()), t->GetCategoryID(), t->GetDescription(),
                              versions.join(QLatin1Char(','))}
                      .join(QLatin1Char('|'));
    }
    // Comparing the lists as a whole also checks the order of registration and that no type is
    // left over on either side.
    EXPECT_EQ(actual, expected);
}

TEST(IsoNotificationRegistryTest, VersionsAreFoundByTheirIdAndAnUnknownIdFindsNothing)
{
    const IISONotificationType* t = Registry().GetTypeByID(QStringLiteral("2SEMT014"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetVersionBySchemaID(22), nullptr);
    const IISOMessageVersion* v = t->GetVersionByID(99);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetSchema()->GetID(), 23);
    EXPECT_EQ(v->GetXSLTemplateID(), 199);
    // Looking up by the version's identifier and by format set must lead to the same object, so
    // the addresses are compared and not the contents.
    EXPECT_EQ(t->GetVersionByID(291), t->GetVersionBySchemaID(24));
    // Version 173 exists, but it belongs to 2SEEV012. The search covers only the versions of the
    // type that is asked.
    EXPECT_EQ(t->GetVersionByID(173), nullptr) << "another type's version";
    EXPECT_EQ(Registry().GetTypeByID(QStringLiteral("2seev012")), nullptr);
    EXPECT_EQ(Registry().GetCurrentSchema()->GetVersion(), QStringLiteral("5.0"));
}

// What the reader of a received file makes from the registry: a document object
// with its message, header and body, bound to the entity of the type's kind.
TEST(IsoNotificationRegistryTest, EveryTypeAndVersionMakesItsDocumentWithMessageHeaderAndBody)
{
    for (const IISONotificationType* t : Registry().GetTypes()) {
        for (int schema : {19, 20, 22, 23, 24}) {
            // Not each type has a version in each format set, 2SEMT014 for instance has none
            // before 23, so an absent one is passed over and is no failure.
            const IISOMessageVersion* v = t->GetVersionBySchemaID(schema);
            if (!v)
                continue;
            // Puts the type and format set into the message of a failure below, which could not be
            // placed otherwise in the two nested loops.
            SCOPED_TRACE(QStringLiteral("%1 in schema %2").arg(t->GetID()).arg(schema).toStdString());
            const std::unique_ptr<TOrmObject> made = v->GetMessageClass().CreateInstance();
            // Only a view of the object that made owns. The cast gives null for a class that is no
            // TISODocument, which the next assertion catches before the pointer is used.
            const auto* document = dynamic_cast<const TISODocument*>(made.get());
            ASSERT_NE(document, nullptr);
            // The created object must report the very class object that the version holds, so the
            // addresses are compared.
            EXPECT_EQ(&made->ClassType(), &v->GetMessageClass());
            ASSERT_NE(document->GetISOMessage(), nullptr);
            EXPECT_NE(document->GetISOMessage()->GetHeader(), nullptr);
            EXPECT_NE(document->GetISOMessage()->GetBody(), nullptr);
            // The entity class follows the type's kind: transit documents for idtTranzit, orders
            // for the rest. A loader that finds the stored entity through DocumentClass depends on
            // this match.
            EXPECT_EQ(&document->DocumentClass(), t->GetDocumentType() == idtTranzit ? &TKVBTranzitDocument::StaticClass()
                                                                                  : &TKVBOrderDocument::StaticClass());
        }
    }
}

TEST(IsoNotificationRegistryTest, DuplicatesAndAVersionWithoutAClassAreProgrammingErrors)
{
    // A local registry, because the shared one must stay as registered for the other tests. It
    // starts without the format sets and types of the shared one.
    TISONotificationManager registry;
    registry.RegisterSchema(24, QStringLiteral("5.0"));
    // The identifier alone decides: 24 is refused a second time even though the version text
    // differs.
    EXPECT_THROW(registry.RegisterSchema(24, QStringLiteral("5.1")), EAssertionFailed);
    // Only a registered format set can become the current one, and this registry knows just 24.
    EXPECT_THROW(registry.SetCurrentSchema(21), EAssertionFailed);

    // Builds a new type on each call, since registering takes over the object. Format set 24 must
    // already be registered, because the version gets its pointer from the registry. The class
    // given here is just a valid one to fill the argument; no document is created from it.
    const auto type = [&registry](const char* id) {
        std::deque<TISOMessageVersion> versions;
        versions.emplace_back(173, &TKVBTranzitDocument::StaticClass, 212, registry.GetSchemaByID(24));
        return std::make_unique<TISOTranzitNotifyType>(QLatin1String(id), QStringLiteral("Сообщение"), 167,
                                                       QStringLiteral("edoMeetingNotifications"), std::move(versions));
    };
    registry.RegisterType(type("2SEEV012"));
    EXPECT_THROW(registry.RegisterType(type("2SEEV012")), EAssertionFailed);
    // The refused duplicate must leave the registry as it was, with the first type only.
    EXPECT_EQ(registry.GetTypes().size(), 1);

    // The missing class is refused when the version is constructed, before any type or registry is
    // involved.
    EXPECT_THROW(TISOMessageVersion(173, nullptr, 212, registry.GetSchemaByID(24)), EAssertionFailed);
}
