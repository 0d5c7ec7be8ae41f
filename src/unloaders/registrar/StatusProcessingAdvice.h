#pragma once

#include "unloaders/registrar/CustomReestrDocUnloader.h"

// The registrar's status processing advice (STATUS_PROCESSING_ADVICE), a
// transit document of one row of pg_status_processing_advice with its
// reasons in pg_spa_reason: the link to the document it answers in the
// header, then the status, the reasons and the additional information. Every
// format version from FRD_07_01 on writes and reads the same elements; a
// version's class only names its version.
class TREESTR10vFRD_07_01Unloder : public TCustomReestrDocUnloader
{
public:
    explicit TREESTR10vFRD_07_01Unloder(const TUnloaderRegistration& registration);

    // The body row and the reasons of the source transit version, the reasons
    // under new ids, for the destination.
    void CopyBody(int sourceId, int destinationId) override;

protected:
    void SaveBody() override;
    // Reads the link, the status, the additional information and one new
    // reason row per reason element.
    void LoadBody() override;
    void SaveHeaderExtra(xmlNodePtr header) override;

private:
    // A reason element per reason row, ordered by code then extended code.
    void SaveReasons(xmlNodePtr parent);
};

class TREESTR10vFRD_11_01Unloder : public TREESTR10vFRD_07_01Unloder
{
public:
    explicit TREESTR10vFRD_11_01Unloder(const TUnloaderRegistration& registration);
};

class TREESTR10vFCDR_12_01Unloder : public TREESTR10vFRD_11_01Unloder
{
public:
    explicit TREESTR10vFCDR_12_01Unloder(const TUnloaderRegistration& registration);
};

class TREESTR10vFCDR_12_02Unloder : public TREESTR10vFCDR_12_01Unloder
{
public:
    explicit TREESTR10vFCDR_12_02Unloder(const TUnloaderRegistration& registration);
};

class TREESTR10vFCDR_13_01Unloder : public TREESTR10vFCDR_12_02Unloder
{
public:
    explicit TREESTR10vFCDR_13_01Unloder(const TUnloaderRegistration& registration);
};

class TREESTR10vFCDR_17_02Unloder : public TREESTR10vFCDR_13_01Unloder
{
public:
    explicit TREESTR10vFCDR_17_02Unloder(const TUnloaderRegistration& registration);
};
