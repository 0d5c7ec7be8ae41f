<?xml version="1.0" encoding="UTF-8"?>
<!-- The questions of a meeting bulletin with their additional voting requirements. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="windows-1251"/>
  <xsl:template name="row">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <tr>
      <td style="text-align: left;"><b><xsl:value-of select="$label"/></b></td>
      <td colspan="3" style="text-align: left;"><xsl:value-of select="$value"/></td>
    </tr>
  </xsl:template>
  <xsl:template match="/MeetingNotification">
    <html>
      <head>
        <style type="text/css">
          table { width: 100%; border-collapse: collapse; table-layout: fixed; }
          td { font-size: 8pt; border: none; background-color: white; vertical-align: top; }
        </style>
      </head>
      <body>
        <table width="100%" cellspacing="0">
          <xsl:for-each select="Document/MtgNtfctn/Rsltn">
            <xsl:variable name="label" select="IssrLabl"/>
            <tr>
              <td colspan="4" style="text-align: left; border-bottom: 1px solid black;">
                <b>Вопрос, отметка эмитента: </b><xsl:value-of select="IssrLabl"/>
              </td>
            </tr>
            <tr>
              <td colspan="4" style="text-align: left;"><b>Описание вопроса/кандидата: </b><xsl:value-of select="Desc"/></td>
            </tr>
            <xsl:call-template name="row">
              <xsl:with-param name="label">Тип решения: </xsl:with-param>
              <xsl:with-param name="value" select="Tp"/>
            </xsl:call-template>
            <xsl:call-template name="row">
              <xsl:with-param name="label">Для информации: </xsl:with-param>
              <xsl:with-param name="value" select="ForInfOnly"/>
            </xsl:call-template>
            <xsl:call-template name="row">
              <xsl:with-param name="label">Статус: </xsl:with-param>
              <xsl:with-param name="value" select="Sts"/>
            </xsl:call-template>
            <xsl:call-template name="row">
              <xsl:with-param name="label">Направлено держателем: </xsl:with-param>
              <xsl:with-param name="value" select="SubmittdBySctyHldr"/>
            </xsl:call-template>
            <tr><td colspan="4">&#160;</td></tr>
            <xsl:for-each select="//VtAddRqrmnts[IssrLabl = $label]">
              <tr>
                <td colspan="4" style="text-align: left; border-bottom: 1px solid black;"><b>Особенности по вопросу: </b></td>
              </tr>
              <tr>
                <td colspan="4" style="text-align: left;">
                  <b>Дополнительные требования по вопросу: </b><xsl:value-of select="AddtlVtngRqrmnts"/>
                </td>
              </tr>
              <xsl:call-template name="row">
                <xsl:with-param name="label">Разрешенная ценная бумага: </xsl:with-param>
                <xsl:with-param name="value" select="AllwdSctyId/Id/ISIN"/>
              </xsl:call-template>
              <xsl:call-template name="row">
                <xsl:with-param name="label">Описание ценной бумаги: </xsl:with-param>
                <xsl:with-param name="value" select="AllwdSctyId/Desc"/>
              </xsl:call-template>
              <xsl:call-template name="row">
                <xsl:with-param name="label">Кумулятивное голосование: </xsl:with-param>
                <xsl:with-param name="value" select="CmltvVtngIndctr"/>
              </xsl:call-template>
              <xsl:call-template name="row">
                <xsl:with-param name="label">Коэффициент умножения: </xsl:with-param>
                <xsl:with-param name="value" select="MltplcFctr"/>
              </xsl:call-template>
              <tr><td colspan="4">&#160;</td></tr>
            </xsl:for-each>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
