<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>RuntimeMessageText</name>
    <message>
        <source>Details: %1</source>
        <translation>詳細: %1</translation>
    </message>
    <message>
        <source>The window closes.</source>
        <translation>ウィンドウを閉じます。</translation>
    </message>
    <message>
        <source>The program does not start.</source>
        <translation>プログラムを起動しません。</translation>
    </message>
    <message numerus="yes">
        <source>%n more message(s) not shown; all went to standard error.</source>
        <translation>
            <numerusform>ほかに %n 件のメッセージがあります。すべて標準エラー出力に書きました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more message(s) not shown; all are in the log %1.</source>
        <translation>
            <numerusform>ほかに %n 件のメッセージがあります。すべてログ %1 に記録しました。</numerusform>
        </translation>
    </message>
    <message>
        <source>The program met an internal error.</source>
        <translation>プログラムの内部エラーが発生しました。</translation>
    </message>
    <message>
        <source>The file %1 could not be opened.</source>
        <translation>ファイル %1 を開けませんでした。</translation>
    </message>
    <message>
        <source>The file %1 could not be closed.</source>
        <translation>ファイル %1 を閉じられませんでした。</translation>
    </message>
    <message>
        <source>The change could not be stored in %1: nothing of this click or Return was stored.</source>
        <translation>%1 に変更を保存できませんでした。今のクリック（または Return）による変更は保存されていません。</translation>
    </message>
    <message>
        <source>The file %1 could not be read.</source>
        <translation>ファイル %1 を読み込めませんでした。</translation>
    </message>
    <message>
        <source>An operation on the file %1 failed.</source>
        <translation>ファイル %1 の操作に失敗しました。</translation>
    </message>
    <message>
        <source>Note the details below and tell your administrator.</source>
        <translation>下の詳細を控えて、管理者に連絡してください。</translation>
    </message>
    <message>
        <source>The master was changed or replaced while this window was open. Close this window and start it again.</source>
        <translation>このウィンドウを開いている間に、マスタが変更されたか置き換えられました。このウィンドウを閉じて、もう一度起動してください。</translation>
    </message>
    <message>
        <source>Another window changed this record after you looked it up. Look the code up again, then make your change.</source>
        <translation>表示した後で、ほかのウィンドウがこのデータを変更しました。コードをもう一度呼び出してから変更してください。</translation>
    </message>
    <message>
        <source>The master&apos;s server could not be reached, or it broke the work off. Check the network and that the server is running, then try again; the window connects again by itself.</source>
        <translation>マスタのサーバーに接続できないか、サーバーが処理を中断しました。ネットワークとサーバーが動いていることを確かめてから、もう一度操作してください。接続は自動でやり直します。</translation>
    </message>
    <message>
        <source>The master&apos;s server refused this workstation: its login, its rights on the master&apos;s tables, or tables of the same names that are not this program&apos;s. Nothing was changed; ask your administrator.</source>
        <translation>マスタのサーバーがこの端末を受け付けませんでした（ログイン、マスタの表への権限、またはこのプログラムのものではない同名の表）。何も変更していません。管理者に連絡してください。</translation>
    </message>
    <message>
        <source>This workstation lacks the PostgreSQL client library (package libpq5) that the master&apos;s server needs. Ask your administrator to install it.</source>
        <translation>この端末には、マスタのサーバーに接続するためのクライアントライブラリが入っていません。管理者に導入を依頼してください（ライブラリの名前は下の詳細にあります）。</translation>
    </message>
    <message>
        <source>The file is damaged or is not a master of this program, or the disk is full or failing; the file was left as it was. Check the free space on the disk; if that is not it, restore the master from a backup or ask your administrator.</source>
        <translation>ファイルが壊れているか、このプログラムのマスタではありません。あるいはディスクがいっぱいか故障しています。ファイルは元のままです。ディスクの空き容量を確かめ、それが原因でなければ、バックアップからマスタを戻すか管理者に連絡してください。</translation>
    </message>
    <message>
        <source>The file name cannot be used. Check the directory that KKPATH.SET names.</source>
        <translation>このファイル名は使えません。KKPATH.SET に書かれたフォルダを確かめてください。</translation>
    </message>
    <message>
        <source>The file does not exist and could not be created. Check that the data directory (DATA, or the one that KKPATH.SET names) exists, that you may write in it and that the disk has free space.</source>
        <translation>ファイルがなく、作成もできませんでした。データフォルダ（DATA、または KKPATH.SET に書かれたフォルダ）があって書き込みできること、ディスクに空きがあることを確かめてください。</translation>
    </message>
    <message>
        <source>You may not change the file: it or its directory is read-only or belongs to someone else. Ask your administrator for write permission on both.</source>
        <translation>ファイルを変更する権限がありません。ファイルかフォルダが読み取り専用か、ほかの利用者のものです。両方への書き込み権限を管理者に依頼してください。</translation>
    </message>
    <message>
        <source>Another window or program is using the master. Wait a moment, then try again.</source>
        <translation>ほかのウィンドウかプログラムがマスタを使用中です。少し待ってから、もう一度操作してください。</translation>
    </message>
    <message>
        <source>It is not known whether this change was stored in %1: the server did not answer after it was sent. Look the code up to see what is stored.</source>
        <translation>%1 に変更が保存されたかどうかは分かりません（送った後にサーバーから応答がありませんでした）。コードを照会して、保存されている内容を確かめてください。</translation>
    </message>
    <message>
        <source>The master&apos;s server could not be reached, or it broke the work off. Check the network and that the server is running, then start the window again.</source>
        <translation>マスタのサーバーに接続できないか、サーバーが処理を中断しました。ネットワークとサーバーが動いていることを確かめてから、画面をもう一度起動してください。</translation>
    </message>
    <message>
        <source>The network or the master&apos;s server failed while the change was being stored. Check them; the window connects again by itself.</source>
        <translation>変更を保存している間にネットワークかマスタのサーバーに障害が起きました。それらを確かめてください。接続は自動でやり直します。</translation>
    </message>
</context>
</TS>
