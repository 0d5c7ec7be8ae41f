#pragma once

#include "unloaders/registrar/ReestrDeliveryUnloaders.h"

// The later versions of the instruction to deliver and the request for a
// statement: FRD_11_01, FCDR_2012_01 (the version text of the 2012 edition),
// FCDR_12_02, FCDR_13_01 and FCDR_17_02. Their files have the FRD_07_01
// layout; only the version text differs, and from FCDR_13_01 on the issuer
// block is the second edition's (SaveIssuerV2 / LoadIssuerV2), with the block
// types of the instruction's transaction written by the base.

class TREESTR01vFRD_11_01Unloder : public TREESTR01vFRD_07_01Unloder
{
public:
    using TREESTR01vFRD_07_01Unloder::TREESTR01vFRD_07_01Unloder;
};

class TREESTR02vFRD_11_01Unloder : public TREESTR02vFRD_07_01Unloder
{
public:
    using TREESTR02vFRD_07_01Unloder::TREESTR02vFRD_07_01Unloder;
};

class TREESTR01vFCDR_12_01Unloder : public TREESTR01vFRD_11_01Unloder
{
public:
    using TREESTR01vFRD_11_01Unloder::TREESTR01vFRD_11_01Unloder;
};

class TREESTR02vFCDR_12_01Unloder : public TREESTR02vFRD_11_01Unloder
{
public:
    using TREESTR02vFRD_11_01Unloder::TREESTR02vFRD_11_01Unloder;
};

class TREESTR01vFCDR_12_02Unloder : public TREESTR01vFCDR_12_01Unloder
{
public:
    using TREESTR01vFCDR_12_01Unloder::TREESTR01vFCDR_12_01Unloder;
};

class TREESTR02vFCDR_12_02Unloder : public TREESTR02vFCDR_12_01Unloder
{
public:
    using TREESTR02vFCDR_12_01Unloder::TREESTR02vFCDR_12_01Unloder;
};

class TREESTR01vFCDR_13_01Unloder : public TREESTR01vFCDR_12_02Unloder
{
public:
    using TREESTR01vFCDR_12_02Unloder::TREESTR01vFCDR_12_02Unloder;

protected:
    void LoadIssuer(xmlNodePtr issuer) override;
    void SaveIssuer() override;
};

class TREESTR02vFCDR_13_01Unloder : public TREESTR02vFCDR_12_02Unloder
{
public:
    using TREESTR02vFCDR_12_02Unloder::TREESTR02vFCDR_12_02Unloder;

protected:
    void LoadIssuer(xmlNodePtr issuer) override;
    void SaveIssuer() override;
};

class TREESTR01vFCDR_17_02Unloder : public TREESTR01vFCDR_13_01Unloder
{
public:
    using TREESTR01vFCDR_13_01Unloder::TREESTR01vFCDR_13_01Unloder;
};

class TREESTR02vFCDR_17_02Unloder : public TREESTR02vFCDR_13_01Unloder
{
public:
    using TREESTR02vFCDR_13_01Unloder::TREESTR02vFCDR_13_01Unloder;
};
