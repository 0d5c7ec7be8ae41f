<?xml version="1.0" encoding="UTF-8"?>
<!-- The securities of a meeting bulletin with the participant's positions. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="windows-1251"/>
  <xsl:template match="/MeetingNotification">
    <html>
      <head>
        <style type="text/css">
          table { width: 100%; border-collapse: collapse; table-layout: fixed; }
          td { font-size: 8pt; border: none; background-color: white; vertical-align: top; }
          caption { font-size: 12pt; font-weight: bold; text-align: center; }
        </style>
      </head>
      <body>
        <table width="100%" cellspacing="0">
          <xsl:for-each select="Document/MtgNtfctn/Scty">
            <xsl:variable name="code" select="substring(Id/Desc, 1, 12)"/>
            <tr>
              <td width="50%" style="text-align: left; border-bottom: 1px solid black;">
                <b>Код ценной бумаги: </b><xsl:value-of select="Id/Id/ISIN"/>
                <b> Депозитарный код ценной бумаги: </b><xsl:value-of select="$code"/>
                <b> Знаменатель: </b>
                <xsl:if test="$code != ''">
                  <xsl:value-of select="(//Xtnsn/XtnsnEnvlp/XtnsnDt/ShrDnomntr[starts-with(FinInstrmId/Desc, $code)])[1]/Dnomntr"/>
                </xsl:if>
              </td>
              <td width="25%" style="text-align: center; font-weight: bold; border-bottom: 1px solid black;">Счет депо</td>
              <td width="25%" style="text-align: center; font-weight: bold; border-bottom: 1px solid black; border-left: 1px solid black;">Остаток</td>
            </tr>
            <xsl:for-each select="Pos">
              <tr>
                <td></td>
                <td style="text-align: center;"><xsl:value-of select="AcctId"/></td>
                <td style="text-align: right; border-left: 1px solid black;"><xsl:value-of select="HldgBal/Bal/Unit"/></td>
              </tr>
            </xsl:for-each>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
