// The REESTR08 unloaders in the program as InstallProgram() installs them:
// its registry finds the class of every version by type and version, by the
// file each writes and, for the order type, the last version's; a file found
// so is stored in a new document with its whole list.
#include "Reestr08Support.h"

#include "core/data/ZeltTrans.h"
#include "program/InstallProgram.h"

namespace {

class Reestr08InProgram : public Reestr08Test
{
};

TEST_F(Reestr08InProgram, TheProgramsRegistryWritesFindsAndStoresEveryVersion)
{
    InstallProgram();
    const TUnloaderCollection& registry = UnloaderCollection();
    const TReestrDoc source = MakeReestrDoc();
    const std::pair<const char*, const char*> cases[] = {
        {"2.0", "TREESTR08v2_0Unloder"},
        {"FRD_07_01", "TREESTR08vFRD_07_01Unloder"},
        {"FRD_11_01", "TREESTR08vFRD_11_01Unloder"},
        {"FCDR_2012_01", "TREESTR08vFCDR_12_01Unloder"},
        {"FCDR_12_02", "TREESTR08vFCDR_12_02Unloder"},
        {"FCDR_13_01", "TREESTR08vFCDR_13_01Unloder"},
    };
    for (const auto& [version, className] : cases) {
        std::unique_ptr<TCustomDocUnloader> writer;
        ASSERT_TRUE(registry.FindByTypeVersion(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QLatin1String(version), 335,
                                               writer))
            << version;
        EXPECT_EQ(writer->ClassName(), QLatin1String(className));
        const QString fileName = m_dir.filePath(QStringLiteral("program-%1.xml").arg(QLatin1String(version)));
        writer->UnloadToFile(source.doc, fileName, false);

        std::unique_ptr<TCustomDocUnloader> reader;
        ASSERT_TRUE(registry.FindByFile(fileName, reader)) << version;
        EXPECT_EQ(reader->ClassName(), QLatin1String(className));
        const TReestrDoc target = NewReestrDoc(QStringLiteral("P-8"));
        InThreadTransaction([&] { reader->LoadFromFile(fileName, target.doc, target.transit); });
        EXPECT_EQ(Scalar(QStringLiteral("select string_agg(s.shareholder_category || ' ' || s.shareholder_code, ',' "
                                        "order by s.shareholder_code) from ol_shareholders s join ol_register_list l on "
                                        "l.ol_register_id = s.ol_register_id where l.doc_id = %1")
                             .arg(target.doc))
                      .toString(),
                  QStringLiteral("DEL SH-D,ADD SH-I,ADD SH-L"))
            << version;
    }
    std::unique_ptr<TCustomDocUnloader> byType;
    ASSERT_TRUE(registry.FindByOrderType(335, byType));
    EXPECT_EQ(byType->ClassName(), QStringLiteral("TREESTR08vFCDR_13_01Unloder"));
}

} // namespace
