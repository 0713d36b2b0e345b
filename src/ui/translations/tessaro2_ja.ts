<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>Boxes</name>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>はい(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>いいえ(&amp;N)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Style &apos;%1&apos; not found</source>
        <translation>スタイル &apos;%1&apos; が見つかりません</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
</context>
<context>
    <name>ClashWarning</name>
    <message>
        <source>PJLink IP address %1 is the gateway of %2.</source>
        <translation>PJLink IPアドレス %1 は %2 のゲートウェイです。</translation>
    </message>
    <message>
        <source>IP address %1 is the gateway of %2.</source>
        <translation>IPアドレス %1 は %2 のゲートウェイです。</translation>
    </message>
    <message>
        <source>PJLink IP address %1 is the projector (PJLink) address of %2.</source>
        <translation>PJLink IPアドレス %1 は %2 のプロジェクター（PJLink）のアドレスです。</translation>
    </message>
    <message>
        <source>IP address %1 is the projector (PJLink) address of %2.</source>
        <translation>IPアドレス %1 は %2 のプロジェクター（PJLink）のアドレスです。</translation>
    </message>
    <message>
        <source>PJLink IP address %1 is the IP address of %2.</source>
        <translation>PJLink IPアドレス %1 は %2 の IPアドレスです。</translation>
    </message>
    <message>
        <source>IP address %1 is the IP address of %2.</source>
        <translation>IPアドレス %1 は %2 の IPアドレスです。</translation>
    </message>
    <message>
        <source>IP address %1 is an address of this PC.</source>
        <translation>IPアドレス %1 はこの PC のアドレスです。</translation>
    </message>
</context>
<context>
    <name>FieldWarning</name>
    <message>
        <source>Enter a valid IP address.</source>
        <translation>IPアドレスを正しく設定して下さい。</translation>
    </message>
    <message>
        <source>Enter a valid subnet mask.</source>
        <translation>サブネットマスクを正しく設定して下さい。</translation>
    </message>
    <message>
        <source>Enter a valid gateway address.</source>
        <translation>ゲートウェイアドレスを正しく設定して下さい。</translation>
    </message>
    <message>
        <source>Enter a valid PJLink IP address.</source>
        <translation>PJLinkのIPアドレスを正しく設定して下さい。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number.</source>
        <translation>「%1」は数値ではありません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is above 255.</source>
        <translation>「%1」は 255 を超えています。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; starts with a zero, which some systems read as octal.</source>
        <translation>「%1」は 0 で始まっています（8 進数と読まれることがあります）。</translation>
    </message>
    <message>
        <source>An address is four numbers of 0 to 255 separated by dots, such as 192.168.0.10.</source>
        <translation>アドレスは、192.168.0.10 のように 0～255 の 4 つの数値をピリオドで区切ったものです。</translation>
    </message>
    <message>
        <source>%1 is in 0.0.0.0/8, which is no host&apos;s address.</source>
        <translation>%1 は 0.0.0.0/8 の範囲にあり、機器のアドレスになりません。</translation>
    </message>
    <message>
        <source>%1 is a loopback address (127.0.0.0/8), which no other device can reach.</source>
        <translation>%1 はループバックアドレス（127.0.0.0/8）で、ほかの機器からは届きません。</translation>
    </message>
    <message>
        <source>%1 is a multicast or reserved address (224.0.0.0 and above).</source>
        <translation>%1 はマルチキャストまたは予約済みのアドレス（224.0.0.0 以上）です。</translation>
    </message>
    <message>
        <source>%1 is the network address of the subnet %2.</source>
        <translation>%1 はサブネット %2 のネットワークアドレスです。</translation>
    </message>
    <message>
        <source>%1 is the broadcast address of the subnet %2.</source>
        <translation>%1 はサブネット %2 のブロードキャストアドレスです。</translation>
    </message>
    <message>
        <source>%1 is no subnet mask: it has no network part.</source>
        <translation>%1 にはネットワーク部がなく、サブネットマスクになりません。</translation>
    </message>
    <message>
        <source>%1 leaves no room for any host in the subnet.</source>
        <translation>%1 ではサブネットに機器のアドレスが残りません。</translation>
    </message>
    <message>
        <source>%1 is no subnet mask: its one-bits must run unbroken from the left, as in 255.255.255.0.</source>
        <translation>%1 はサブネットマスクになりません。255.255.255.0 のように、1 のビットが左から途切れずに続く必要があります。</translation>
    </message>
    <message>
        <source>%1 is outside the subnet %2 of the IP address %3.</source>
        <translation>%1 は IPアドレス %3 のサブネット %2 の外にあります。</translation>
    </message>
    <message>
        <source>%1 is the controller&apos;s own IP address.</source>
        <translation>%1 はこのコントローラー自身の IPアドレスです。</translation>
    </message>
    <message>
        <source>%1 is the value the controller holds now.</source>
        <translation>%1 はコントローラーの現在の設定値です。</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>The language can be ja (Japanese) or en (English): --language ja or --language en</source>
        <translation>言語は ja（日本語）か en（英語）です: --language ja または --language en</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::TEditDlgForm</name>
    <message>
        <source>Network settings</source>
        <translation>ネットワークパラメータの設定</translation>
    </message>
    <message>
        <source>Obtain an IP address automatically</source>
        <translation>IPアドレスを自動的に取得する</translation>
    </message>
    <message>
        <source>The settings are unchanged.</source>
        <translation>設定は変更されていません。</translation>
    </message>
    <message>
        <source>automatic (DHCP)</source>
        <translation>自動取得（DHCP）</translation>
    </message>
    <message>
        <source>Changes to %1:</source>
        <translation>%1 の設定の変更:</translation>
    </message>
    <message>
        <source>IP address: %1 → %2</source>
        <translation>IPアドレス: %1 → %2</translation>
    </message>
    <message>
        <source>Subnet mask: %1 → %2</source>
        <translation>サブネットマスク: %1 → %2</translation>
    </message>
    <message>
        <source>Gateway: %1 → %2</source>
        <translation>ゲートウェイ: %1 → %2</translation>
    </message>
    <message>
        <source>PJLink IP address: %1 → %2</source>
        <translation>PJLink IPアドレス: %1 → %2</translation>
    </message>
    <message>
        <source>Update the settings?</source>
        <translation>更新しますか？</translation>
    </message>
    <message>
        <source>Another device (%2) answers for IP address %1.
Use this address?</source>
        <translation>IPアドレス %1 には、ほかの機器（%2）が応答しています。
このアドレスを使いますか？</translation>
    </message>
    <message>
        <source>Whether another device uses IP address %1 could not be checked.
Use this address?</source>
        <translation>IPアドレス %1 をほかの機器が使っているかどうかを確認できませんでした。
このアドレスを使いますか？</translation>
    </message>
    <message>
        <source>Whether another device uses IP address %1 could not be checked: this PC knows only an older answer, from %2.
Use this address?</source>
        <translation>IPアドレス %1 をほかの機器が使っているかどうかを確認できませんでした。この PC には %2 からの以前の応答しかありません。
このアドレスを使いますか？</translation>
    </message>
    <message>
        <source>Only digits and dots (.) can be entered here.</source>
        <translation>数字とピリオド（.）だけを入力できます。</translation>
    </message>
    <message>
        <source>Use this IP address</source>
        <translation>次のIPアドレスを使用する</translation>
    </message>
    <message>
        <source>IP address %1 is not in the subnet of the adapter that reaches this controller, so it cannot be checked whether another device uses it.
</source>
        <translation>IPアドレス %1 はこのコントローラーにつながるアダプターのサブネットにないため、ほかの機器が使っていないか確かめられません。
</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::TMainForm</name>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Copy &amp;All</source>
        <translation>すべてコピー(&amp;A)</translation>
    </message>
    <message>
        <source>Search the local network for ZQ-DC810 display controllers?</source>
        <translation>ローカルネットワーク上のディスプレーコントローラー[ZQ-DC810]を検索しますか？</translation>
    </message>
    <message>
        <source>Not enough memory: some replies could not be kept (a flood of replies on this network?).</source>
        <translation>メモリーが不足しているため、一部の応答を保持できませんでした（ネットワーク上で応答が大量に送られていませんか？）</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>検索中…</translation>
    </message>
    <message>
        <source>Two devices answer for %1 (IP addresses %2 and %3).
A change would reach both, so nothing is sent.</source>
        <translation>%1 には 2 台の機器が応答しています（IPアドレス %2 と %3）。
設定の要求は両方に届くため、送信しません。</translation>
    </message>
    <message>
        <source>Two devices answer for %1 (IP address %2 through %3; IP address %4 through %5).
A change would reach both, so nothing is sent.</source>
        <translation>%1 には 2 台の機器が応答しています（IPアドレス %2、%3 経由。IPアドレス %4、%5 経由）。
設定の要求は両方に届くため、送信しません。</translation>
    </message>
    <message>
        <source>Controllers found: %1 (no network adapter is connected; the change to %2 is not confirmed)</source>
        <translation>検索結果 %1 件（接続されたネットワークアダプターがありません。%2 の設定の変更は確認できていません）</translation>
    </message>
    <message>
        <source>Controllers found: %1 (no network adapter is connected)</source>
        <translation>検索結果 %1 件（接続されたネットワークアダプターがありません）</translation>
    </message>
    <message>
        <source>Controllers found: %1 (no reply to the change from %2)</source>
        <translation>検索結果 %1 件（%2 から設定の応答がありません）</translation>
    </message>
    <message>
        <source>Controllers found: %1 (no reply to the change from %2; a new search does not find it)</source>
        <translation>検索結果 %1 件（%2 から設定の応答がなく、再検索でも見つかりません）</translation>
    </message>
    <message>
        <source>Controllers found: %1 (no reply to the change from %2; a new search shows it changed)</source>
        <translation>検索結果 %1 件（%2 から設定の応答はありませんでしたが、再検索で変更を確認しました）</translation>
    </message>
    <message>
        <source>Controllers found: %1 (no reply to the change from %2; a new search shows it unchanged)</source>
        <translation>検索結果 %1 件（%2 から設定の応答がなく、再検索でも設定は変わっていません）</translation>
    </message>
    <message>
        <source>Controllers found: %1 (%2 more replies could not be shown)</source>
        <translation>検索結果 %1 件（表示しきれない応答が %2 件あります）</translation>
    </message>
    <message>
        <source>Controllers found: %1 (no reply; adapters asked: %2)</source>
        <translation>検索結果 %1 件（応答がありません。確認したアダプター: %2）</translation>
    </message>
    <message>
        <source>, </source>
        <comment>between adapters</comment>
        <translation>、</translation>
    </message>
    <message>
        <source>Controllers found: %1</source>
        <translation>検索結果 %1 件</translation>
    </message>
    <message>
        <source>Searching… (no reply to the change from %1)</source>
        <translation>検索中…（%1 から設定の応答がありません）</translation>
    </message>
    <message>
        <source>&amp;Readdress…</source>
        <translation>IPアドレスの一括設定(&amp;R)…</translation>
    </message>
    <message>
        <source>&amp;Open plan…</source>
        <translation>設定計画を開く(&amp;O)…</translation>
    </message>
    <message>
        <source>&amp;Save list…</source>
        <translation>一覧を保存(&amp;S)…</translation>
    </message>
    <message>
        <source>%1: skipped, the IP address of %2</source>
        <translation>%1: %2 のIPアドレスのため使いません</translation>
    </message>
    <message>
        <source>%1: skipped, the gateway of %2</source>
        <translation>%1: %2 のゲートウェイのため使いません</translation>
    </message>
    <message>
        <source>%1: skipped, the projector (PJLink) address of %2</source>
        <translation>%1: %2 のプロジェクター（PJLink）のアドレスのため使いません</translation>
    </message>
    <message>
        <source>%1: skipped, held by %2, which is readdressed later</source>
        <translation>%1: あとで設定する %2 が使っているため使いません</translation>
    </message>
    <message>
        <source>%1: skipped, an address of this PC</source>
        <translation>%1: この PC のアドレスのため使いません</translation>
    </message>
    <message>
        <source>%1: skipped, the gateway given</source>
        <translation>%1: 指定したゲートウェイのため使いません</translation>
    </message>
    <message>
        <source>%1: skipped, the subnet&apos;s network or broadcast address</source>
        <translation>%1: サブネットのネットワークアドレスまたはブロードキャストアドレスのため使いません</translation>
    </message>
    <message>
        <source>%1: skipped, another device (%2) answers for it</source>
        <translation>%1: ほかの機器（%2）が応答しているため使いません</translation>
    </message>
    <message>
        <source>%1: not in the subnet of the adapter that reaches its controller, so it cannot be checked whether another device uses it</source>
        <translation>%1: コントローラーにつながるアダプターのサブネットにないため、ほかの機器が使っていないか確かめられません</translation>
    </message>
    <message>
        <source>%1: whether another device uses it could not be checked</source>
        <translation>%1: ほかの機器が使っていないか確かめられませんでした</translation>
    </message>
    <message>
        <source>%1: %2 answers for every address asked (a router with proxy ARP?), so it cannot be checked whether another device uses it</source>
        <translation>%1: %2 が問い合わせたすべてのアドレスに応答するため（プロキシ ARP のルーター？）、ほかの機器が使っていないか確かめられません</translation>
    </message>
    <message>
        <source>The search did not keep every controller that answered, so a change cannot be held against all of them.</source>
        <translation>検索で応答したすべてのコントローラーを保持できなかったため、変更をすべてと照合できません。</translation>
    </message>
    <message>
        <source>%1: left out, no address is left in the subnet</source>
        <translation>%1: サブネットに使えるアドレスが残っていないため対象外です</translation>
    </message>
    <message numerus="yes">
        <source>Send these settings to the %n controllers below, in this order?</source>
        <translation>
            <numerusform>次の %n 台のコントローラーに、この順で設定を送信しますか？</numerusform>
        </translation>
    </message>
    <message>
        <source>Search first: a plan is held against the controllers that a search found.</source>
        <translation>先に検索してください。設定計画は検索で見つかったコントローラーと照合します。</translation>
    </message>
    <message>
        <source>Open plan</source>
        <translation>設定計画を開く</translation>
    </message>
    <message>
        <source>Plans and saved lists (*.csv *.txt *.json);;All files (*)</source>
        <translation>設定計画と保存した一覧 (*.csv *.txt *.json);;すべてのファイル (*)</translation>
    </message>
    <message numerus="yes">
        <source>%n more rows refused</source>
        <translation>
            <numerusform>ほかに %n 行が拒否されました</numerusform>
        </translation>
    </message>
    <message>
        <source>The plan was refused; nothing was sent.</source>
        <translation>設定計画は拒否されました。何も送信していません。</translation>
    </message>
    <message>
        <source>The plan has no rows; nothing was sent.</source>
        <translation>設定計画に行がありません。何も送信していません。</translation>
    </message>
    <message>
        <source>Not the plan&apos;s, so ignored: the column &quot;%1&quot;</source>
        <translation>設定計画の列ではないため無視しました: 列「%1」</translation>
    </message>
    <message>
        <source>Send the settings of %1 to the controllers below, in this order?</source>
        <translation>%1 の設定を、次のコントローラーにこの順で送信しますか？</translation>
    </message>
    <message>
        <source>Nothing can be sent as it stands:</source>
        <translation>このままでは送信できません:</translation>
    </message>
    <message>
        <source>not sent: %1 did not confirm its move</source>
        <translation>未送信: %1 のアドレス変更が確認できませんでした</translation>
    </message>
    <message>
        <source>sent, waiting for its reply…</source>
        <translation>送信済み、応答を待っています…</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>an outcome and how many rows had it</comment>
        <translation>%1: %2 件</translation>
    </message>
    <message numerus="yes">
        <source>Settings of %n controllers:</source>
        <translation>
            <numerusform>%n 台のコントローラーの設定:</numerusform>
        </translation>
    </message>
    <message>
        <source>, </source>
        <comment>between outcomes</comment>
        <translation>、</translation>
    </message>
    <message>
        <source>(stopped before any request was sent)</source>
        <translation>（設定要求を送信する前に中止しました）</translation>
    </message>
    <message>
        <source>(stopped; requests were sent to %1 only)</source>
        <translation>（中止しました。設定要求を送信したのは %1 だけです）</translation>
    </message>
    <message>
        <source>Save list</source>
        <translation>一覧を保存</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV ファイル (*.csv);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>The list could not be saved to %1:
%2</source>
        <translation>一覧を %1 に保存できませんでした:
%2</translation>
    </message>
    <message numerus="yes">
        <source>Saved the list of %n controllers to %1</source>
        <translation>
            <numerusform>%n 台のコントローラーの一覧を %1 に保存しました</numerusform>
        </translation>
    </message>
    <message>
        <source>(no new search could be made, so the rows without a reply stay in doubt)</source>
        <translation>（再検索できなかったため、応答のなかった行は未確認のままです）</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::PlanPreview</name>
    <message>
        <source>confirmed</source>
        <translation>確認済み</translation>
    </message>
    <message>
        <source>changed (seen in a new search)</source>
        <translation>変更済み（再検索で確認）</translation>
    </message>
    <message>
        <source>to be changed</source>
        <translation>変更予定</translation>
    </message>
    <message>
        <source>already so</source>
        <translation>変更なし（設定済み）</translation>
    </message>
    <message>
        <source>unchanged (seen in a new search)</source>
        <translation>変更されていない（再検索で確認）</translation>
    </message>
    <message>
        <source>not found after the change</source>
        <translation>変更後に見つからない</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>応答なし</translation>
    </message>
    <message>
        <source>answered with other settings</source>
        <translation>別の設定で応答</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>見つからない</translation>
    </message>
    <message>
        <source>not sent</source>
        <translation>未送信</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>&amp;Yes, send</source>
        <translation>はい、送信する(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>いいえ(&amp;N)</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>left out</source>
        <translation>対象外</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>中止(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>中止しています…</translation>
    </message>
    <message>
        <source>Send even so: some new addresses could not be checked</source>
        <translation>確かめられなかったアドレスがありますが、送信する</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::ReaddressDialog</name>
    <message>
        <source>Readdress controllers</source>
        <translation>IPアドレスの一括設定</translation>
    </message>
    <message>
        <source>Obtain IP addresses automatically (DHCP)</source>
        <translation>IPアドレスを自動的に取得する（DHCP）</translation>
    </message>
    <message>
        <source>Use IP addresses from a first one, in the list&apos;s order</source>
        <translation>先頭のIPアドレスから一覧の順に割り当てる</translation>
    </message>
    <message>
        <source>Number the projector (PJLink) addresses from:</source>
        <translation>プロジェクター（PJLink）のアドレスを次から順に割り当てる:</translation>
    </message>
    <message>
        <source>Preview…</source>
        <translation>確認…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>First IP address:</source>
        <translation>先頭のIPアドレス:</translation>
    </message>
    <message>
        <source>Subnet mask:</source>
        <translation>サブネットマスク:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>ゲートウェイ:</translation>
    </message>
    <message numerus="yes">
        <source>New network settings for the %n selected controllers:</source>
        <translation>
            <numerusform>選択した %n 台のコントローラーの新しいネットワーク設定:</numerusform>
        </translation>
    </message>
</context>
</TS>
