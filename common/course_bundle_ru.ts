<?xml version="1.0" encoding="utf-8"?>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<!-- The bundle's own Russian texts, loaded after Qt's: they mend what Qt's
     translation leaves in English or in a wrong form in the file dialogs and
     the message boxes, and give the dialogs' sizes their plural forms. -->
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Папка</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Диск</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Show </source>
        <extracomment>Followed by a column's name in the menu of the list's header.</extracomment>
        <translation>Столбец: </translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>QDialogButtonBox</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>FileSize</name>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n байт</numerusform>
            <numerusform>%n байта</numerusform>
            <numerusform>%n байт</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KiB</source>
        <translation>%1 КБ</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 GiB</source>
        <translation>%1 ГБ</translation>
    </message>
    <message>
        <source>%1 TiB</source>
        <translation>%1 ТБ</translation>
    </message>
    <message>
        <source>%1 PiB</source>
        <translation>%1 ПБ</translation>
    </message>
    <message>
        <source>%1 EiB</source>
        <translation>%1 ЭБ</translation>
    </message>
</context>
</TS>
