/*
 * Derives the document version ids of three repository schemas from one table that holds the ids
 * of schema 32. Both public functions turn the schema into an offset and add it to the stored id,
 * so registration and lookup can't disagree. They differ on an unknown schema: registering raises
 * an exception, looking up returns -1.
 */
#include "updatelib/steps/RepozitSchemaDocVersions.h"

#include "core/Exceptions.h"
#include "updatelib/RepozitDocuments.h"

#include <QString>

#include <cstring>

namespace {

struct MessageVersion
{
    const char* code;
    int orderDescId;
    // Base id for schema 32; the other schemas add their offset to it, so it must not be changed
    // for one schema alone.
    int docVersion32;
};

// In registration order; the version ids of schema 32.
const MessageVersion kMessages_RepozitSchemaDocVersions[] = {
    {"CM001", 807, 1049}, {"CM002", 808, 1050}, {"CM003", 842, 1084}, {"CM004", 809, 1051}, {"CM010", 800, 1043},
    {"CM011", 818, 1060}, {"CM021", 801, 1044}, {"CM022", 819, 1061}, {"CM023", 820, 1062}, {"CM024", 821, 1063},
    {"CM031", 822, 1064}, {"CM032", 823, 1065}, {"CM033", 824, 1066}, {"CM034", 825, 1067}, {"CM041", 802, 1045},
    {"CM042", 826, 1068}, {"CM043", 827, 1069}, {"CM044", 828, 1070}, {"CM045", 829, 1071}, {"CM046", 830, 1072},
    {"CM047", 831, 1073}, {"CM048", 832, 1074}, {"CM051", 833, 1075}, {"CM052", 834, 1076}, {"CM053", 835, 1077},
    {"CM054", 836, 1078}, {"CM061", 837, 1079}, {"CM062", 838, 1080}, {"CM071", 839, 1081}, {"CM072", 840, 1082},
    {"CM081", 841, 1083}, {"CM091", 803, 1046}, {"CM092", 804, 1047}, {"CM093", 805, 1048}, {"RM001", 810, 1052},
    {"RM002", 811, 1053}, {"RM003", 812, 1054}, {"RM004", 813, 1055}, {"RM005", 814, 1056}, {"RM006", 815, 1057},
    {"RM007", 816, 1058},
};

// How far the version ids of the schema lie from those of schema 32; -1 for
// a schema of another table.
int offsetOf(int xmlSchemaId)
{
    switch (xmlSchemaId) {
    case 32:
        return 0;
    case 33:
        // The ids of schema 32 run from 1043 (CM010) to 1084 (CM003), a span of 42 with 1059
        // unused. Adding 42 makes schema 33 start at 1085, just past that block, and 84 makes
        // schema 34 start at 1127.
        return 42;
    case 34:
        return 84;
    default:
        return -1;
    }
}

} // namespace

void RegisterRepozitSchemaDocVersions(int xmlSchemaId, int printFormId)
{
    const int offset = offsetOf(xmlSchemaId);
    // Checked before the list is built, so an unknown schema registers nothing.
    if (offset < 0)
        throw Exception(QStringLiteral("Неизвестная схема репозитария %1").arg(xmlSchemaId));
    QList<TRepozitDocVersion> versions;
    for (const MessageVersion& m : kMessages_RepozitSchemaDocVersions)
        versions.append({m.code, m.orderDescId, m.docVersion32 + offset});
    RegisterRepozitDocVersions(versions, xmlSchemaId, printFormId);
}

// The code must be a null-terminated string, as strcmp reads it directly. CM003 under schema 34
// gives 1084 + 84 = 1168.
int RepozitSchemaDocVersionId(const char* code, int xmlSchemaId)
{
    const int offset = offsetOf(xmlSchemaId);
    if (offset < 0)
        return -1;
    for (const MessageVersion& m : kMessages_RepozitSchemaDocVersions)
        if (std::strcmp(m.code, code) == 0)
            return m.docVersion32 + offset;
    return -1;
}
