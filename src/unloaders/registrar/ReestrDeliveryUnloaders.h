#pragma once

#include "unloaders/registrar/CustomReestrDocUnloader.h"

// The first-edition registrar documents, transit documents of one body row
// each: the instruction to deliver (INSTRUCTION_TO_DELIVER, pg_InstToDeliver)
// and the request for a statement (REQUEST_FOR_STATEMENT, pg_ReqForStatement),
// in the format versions "2" (the version in the root attribute), "1.1",
// "1.2", "2.0" and "FRD_07_01". Each version's class sets only what differs
// from its base: from "1.1" the registration document type is written as
// entity_reg_doc_type_code, from "1.2" a missing identifier issuer is left
// out instead of "UKWN", and from "1.2" the request reads only the code of a
// block type.

class TREESTR01Unloder : public TCustomReestrDocUnloader
{
public:
    explicit TREESTR01Unloder(const TUnloaderRegistration& registration);

protected:
    void LoadBody() override;
    void SaveBody() override;
};

class TREESTR02Unloder : public TCustomReestrDocUnloader
{
public:
    explicit TREESTR02Unloder(const TUnloaderRegistration& registration);

protected:
    void LoadBody() override;
    void SaveBody() override;
};

class TREESTR01v1_1Unloder : public TREESTR01Unloder
{
public:
    explicit TREESTR01v1_1Unloder(const TUnloaderRegistration& registration);
};

class TREESTR02v1_1Unloder : public TREESTR02Unloder
{
public:
    explicit TREESTR02v1_1Unloder(const TUnloaderRegistration& registration);
};

class TREESTR01v1_2Unloder : public TREESTR01v1_1Unloder
{
public:
    explicit TREESTR01v1_2Unloder(const TUnloaderRegistration& registration);
};

class TREESTR02v1_2Unloder : public TREESTR02v1_1Unloder
{
public:
    explicit TREESTR02v1_2Unloder(const TUnloaderRegistration& registration);

protected:
    void LoadBlockType(xmlNodePtr transaction) override;
    void SaveBlockTypes(xmlNodePtr transaction, TDataSet& blockTypes) override;
};

class TREESTR01v2_0Unloder : public TREESTR01v1_2Unloder
{
public:
    using TREESTR01v1_2Unloder::TREESTR01v1_2Unloder;
};

class TREESTR02v2_0Unloder : public TREESTR02v1_2Unloder
{
public:
    using TREESTR02v1_2Unloder::TREESTR02v1_2Unloder;
};

class TREESTR01vFRD_07_01Unloder : public TREESTR01v2_0Unloder
{
public:
    using TREESTR01v2_0Unloder::TREESTR01v2_0Unloder;
};

class TREESTR02vFRD_07_01Unloder : public TREESTR02v2_0Unloder
{
public:
    using TREESTR02v2_0Unloder::TREESTR02v2_0Unloder;
};
