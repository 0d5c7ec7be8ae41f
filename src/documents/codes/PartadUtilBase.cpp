/*
 * Maps exchange format versions to their texts and back through one table indexed by the
 * enumeration, so the order of texts must follow it: pvFCDR_13_01 is 10 and picks "FCDR_13_01".
 */
#include "documents/codes/PartadUtilBase.h"

const TCodeTable<TPARTADVersion, PARTADVersionCount> PartadVersionTexts =
    MakeCodeTable(pvUnknown, "", "1.0", "1.1", "1.2", "2.0", "FRD_07_01", "FRCI_08_02", "FRD_11_01", "FCDR_2012_01",
                  "FCDR_12_02", "FCDR_13_01", "FCDR_17_02");

QString PartadVersionToText(TPARTADVersion value)
{
    return PartadVersionTexts.Code(value);
}

TPARTADVersion PartadVersionFromText(const QString& text)
{
    return PartadVersionTexts.Value(text);
}

QString PartadVersionToFormat(const QString& xmlVersion)
{
    if (xmlVersion == QLatin1String("3"))
        return PartadVersionToText(pvFCDR_13_01);
    if (xmlVersion == QLatin1String("2"))
        return PartadVersionToText(pvFCDR_12_02);
    // Newer document versions also land here until given a branch.
    return PartadVersionToText(pvFRD_11_01);
}
