// 用語解説: 入門と分類ごとの用語。関連用語の id は両言語で同じ。読みと別名は言語ごとに必要なものを書く。
import type { ContentSection } from '../../../../components/learning/content-blocks';
import type { GlossaryCategory } from '../../../../components/glossary/glossary-search';

export default {
  title: '用語解説',
  subtitle: 'パスキーとセキュリティキーにまつわる言葉の意味',
  tocTitle: '目次',
  searchPlaceholder: '用語を検索（例: CTAP、PIN、パスキー）',
  noResults: '該当する用語が見つかりませんでした。',
  relatedLabel: '関連用語',
  aliasLabel: '別名',
  clearSearch: '検索をクリア',
  primer: {
    id: 'primer',
    title: 'はじめに: パスキーとは？',
    summary: 'パスワードを使わないサインインを 3 分で',
    blocks: [
      { type: 'p', text: 'パスキーは、パスワードの代わりに一組の鍵を使います。サービスに登録するとき、端末やセキュリティキーが秘密鍵と公開鍵を作り、秘密鍵は手元に残し、公開鍵をサービスに預けます。' },
      { type: 'p', text: 'サインインでは、サービスが毎回違うランダムな値（チャレンジ）を送ってきます。PIN や指紋、タッチでキーのロックを解くと、キーが秘密鍵でチャレンジに署名し、サービスは公開鍵でその署名を確かめます。' },
      { type: 'list', items: ['サービス側に秘密の情報を置かないので、サービスから情報が漏れてもサインインの秘密は漏れません。', 'キーは登録したサービスに対してだけ署名するので、偽サイトは使えるものを何も得られません。', '入力・使い回し・忘れる心配があるのは、自分のキーの PIN だけです。'] },
      { type: 'note', tone: 'info', title: 'パスキーの置き場所', text: 'パスキーはパスワードマネージャーでスマートフォンやパソコンの間で同期することも、1 本のセキュリティキーの中だけに置くこともできます。どちらもパスキーです。違いは下の用語で説明します。' },
    ],
  } satisfies ContentSection,
  categories: [
    {
      id: 'basics',
      title: '基本の用語',
      terms: [
        { id: 'passkey', term: 'パスキー', aliases: ['Passkey', 'FIDO クレデンシャル'], summary: 'パスワードの代わりになる、公開鍵暗号にもとづくサインイン用の認証情報です。', body: ['パスキーはサービスごとに作られる鍵のペアです。秘密鍵は端末やセキュリティキーに残り、サービスは公開鍵を保管します。サインインでは PIN・指紋・顔などでパスキーのロックを解きます。', 'パスキーは FIDO2 の標準に沿っていて、フィッシングで盗まれることも、推測されることも、サービスから漏れることもありません。'], related: ['fido2', 'webauthn', 'security-key', 'discoverable'] },
        { id: 'fido', term: 'FIDO', reading: 'ファイド（Fast IDentity Online）', summary: '秘密を共有せずにサインインするための、オープンな標準の総称です。', body: ['FIDO の標準では、サービスも知っているパスワードの代わりに、公開鍵暗号で端末が本人であることを証明します。標準を作っているのは FIDO Alliance です。', 'パスワードに加える 2 つ目の要素のための U2F、UAF、パスワードなしのサインインとパスキーのための FIDO2 などがあります。'], related: ['fido-alliance', 'fido2', 'u2f'] },
        { id: 'fido2', term: 'FIDO2', reading: 'ファイドツー', summary: 'WebAuthn と CTAP からなる、現在の FIDO 標準です。', body: ['FIDO2 は 2 つの標準の組み合わせです。Web サイトがブラウザーとやり取りする WebAuthn と、ブラウザーや OS がセキュリティキーなどの認証器とやり取りする CTAP です。', 'パスワードなしのサインインとパスキーを実現し、U2F キーとの互換性も保っています。'], related: ['webauthn', 'ctap', 'u2f'] },
        { id: 'webauthn', term: 'WebAuthn', reading: 'ウェブオースン（Web Authentication）', summary: 'Web サイトがパスキーを登録・利用するための Web 標準です。', body: ['WebAuthn は W3C の勧告です。Web サイトはブラウザーでこれを呼び出して、認証情報を作ったり（登録）、署名を求めたり（認証）します。', 'ブラウザーは要求ごとにサイトの本当のオリジンを添えます。これがパスキーをフィッシングに強くしています。'], related: ['fido2', 'ctap', 'rp'] },
        { id: 'ctap', term: 'CTAP', reading: 'シータップ（Client to Authenticator Protocol）', summary: 'パソコンやスマートフォンと認証器が USB・NFC・Bluetooth でやり取りするためのプロトコルです。', body: ['CTAP1 は U2F のプロトコルです。CTAP 2.0 で PIN、キーに保存するパスキー、ユーザー検証が加わり、CTAP 2.1 で認証情報の管理、指紋の登録、最小 PIN 長などの認証器設定が加わりました。', 'Zevrin Ostrel は USB でキーと直接 CTAP で話します。'], related: ['fido2', 'u2f', 'authenticator'] },
        { id: 'u2f', term: 'U2F', reading: 'ユーツーエフ（Universal 2nd Factor）', aliases: ['CTAP1'], summary: 'パスワードのあとの 2 つ目の要素としてセキュリティキーを使う、以前の FIDO 標準です。', body: ['U2F ではパスワードを入力してからキーにタッチします。キーに PIN はなく、認証情報も保存しません。登録ごとの情報は、暗号化したキーハンドルとしてサービスに預けます。', 'FIDO2 キーの多くは今も U2F を話せるので、古いサイトでもそのまま使えます。'], related: ['fido2', 'ctap', 'two-factor'] },
        { id: 'fido-alliance', term: 'FIDO Alliance', reading: 'ファイドアライアンス', summary: 'FIDO 標準を策定し、製品の認定を行う業界団体です。', body: ['OS・機器・サービスの企業などが加盟しています。標準づくりのほか、FIDO 認定プログラムやメタデータサービス (MDS) を運営しています。'], related: ['fido', 'certification', 'mds'] },
      ],
    },
    {
      id: 'mechanism',
      title: 'しくみ',
      terms: [
        { id: 'security-key', term: 'セキュリティキー', aliases: ['ハードウェアセキュリティキー', 'FIDO キー'], summary: 'パスキーを保管して代わりに署名する、USB や NFC で使う小さな専用機器です。', body: ['秘密鍵は、外へ出さないチップの中に保管されます。タッチでその場にいることを、PIN や指紋で本人であることを確かめます。', 'FIDO に対応したパソコンやスマートフォンなら、ソフトウェアを入れずに使えます。'], related: ['authenticator', 'passkey', 'pin', 'biometrics'] },
        { id: 'authenticator', term: '認証器', reading: 'にんしょうき（Authenticator）', summary: 'FIDO の認証情報を作って使うもの。セキュリティキーや、スマートフォン・パソコンです。', body: ['セキュリティキーのように機器の間を持ち運ぶものをローミング認証器、スマートフォンやパソコンに組み込まれ画面ロックで解除するものをプラットフォーム認証器と呼びます。'], related: ['security-key', 'ctap'] },
        { id: 'public-key', term: '公開鍵暗号（秘密鍵・公開鍵）', reading: 'こうかいかぎあんごう', aliases: ['非対称暗号'], summary: '鍵のペアを使う暗号。秘密鍵で署名したものを公開鍵で確かめられます。', body: ['秘密鍵は秘密にしておく必要があり、公開鍵は誰に知られても構いません。公開鍵から秘密鍵を割り出すことはできません。', 'FIDO はこのしくみで、サービスに公開鍵だけを保管させます。'], related: ['signature', 'passkey'] },
        { id: 'signature', term: '署名', reading: 'しょめい', aliases: ['デジタル署名'], summary: 'データがその秘密鍵の持ち主から来て、改ざんされていないことを示す証明です。', body: ['サインインでは、認証器がサービスのチャレンジとサイトの身元をまとめて署名し、サービスが保管した公開鍵で確かめます。署名を別のサインインに使い回すことはできません。'], related: ['public-key'] },
        { id: 'phishing', term: 'フィッシング', summary: '偽サイトにサインイン情報を入力させてだまし取る手口です。', body: ['偽サイトは本物そっくりに作られ、入力したパスワードやワンタイムコードをそのまま本物へ送って悪用します。パスワードやコードには本物と偽物の区別がつきません。', 'パスキーは本物のサイトの身元に結び付いているので、偽サイトでは署名するものがありません。'], related: ['rp', 'passkey'] },
        { id: 'two-factor', term: '二要素認証・多要素認証', reading: 'にようそにんしょう・たようそにんしょう', aliases: ['2FA', 'MFA'], summary: '知っているもの・持っているもの・本人の特徴のうち、2 種類以上でサインインすることです。', body: ['パスワードとセキュリティキーの組み合わせは二要素認証です。PIN で解除するセキュリティキーのパスキーは、所持と知識を一度に満たします。'], related: ['u2f', 'pin', 'biometrics'] },
        { id: 'synced-passkey', term: '同期パスキー', reading: 'どうきパスキー', aliases: ['マルチデバイスパスキー'], summary: 'パスワードマネージャーや OS がすべての端末にコピーするパスキーです。', body: ['スマートフォンをなくしても残り、便利です。安全性は同期に使うアカウントの守り方に左右されます。'], related: ['passkey', 'device-bound-passkey'] },
        { id: 'device-bound-passkey', term: 'デバイス固定パスキー', reading: 'デバイスこていパスキー', aliases: ['シングルデバイスパスキー'], summary: 'セキュリティキーなど、作られた 1 台の認証器から出ることのないパスキーです。', body: ['コピーできないため、多くの組織が求める方式です。1 本をなくしても困らないよう、予備のキーも登録しておきましょう。'], related: ['passkey', 'synced-passkey', 'security-key'] },
      ],
    },
    {
      id: 'verification',
      title: '本人確認',
      terms: [
        { id: 'pin', term: 'PIN（セキュリティキーの PIN）', reading: 'ピン', summary: 'セキュリティキーのロックを解く暗証番号で、キー自身が確認します。', body: ['PIN は 4 文字以上（キーによってはそれ以上）で、英字も使えます。サービスへ送られることはありません。', '間違えられるのは 8 回までで、3 回続けて間違えるとキーの挿し直しが必要になり、0 回になると初期化するしかありません。'], related: ['min-pin-length', 'uv', 'reset'] },
        { id: 'biometrics', term: '生体認証（指紋）', reading: 'せいたいにんしょう', summary: 'PIN の代わりに、指紋などの体の特徴で本人確認することです。', body: ['センサー付きのキーでは、指紋の登録も照合もキーの中で行われます。PIN は予備の手段として残ります。'], related: ['uv', 'pin'] },
        { id: 'up', term: 'UP（ユーザー存在確認）', reading: 'User Presence', summary: '人がその場にいることの確認で、ふつうはキーへのタッチです。', body: ['タッチがあれば、挿しっぱなしのキーをマルウェアが勝手に使うことを防げます。誰が触れたかまではわかりません。'], related: ['uv'] },
        { id: 'uv', term: 'UV（ユーザー検証）', reading: 'User Verification', summary: 'PIN や指紋で、キーの持ち主本人であることを確かめることです。', body: ['サービスが UV を求めると、パスキーだけで完結したサインインになります。UV を行ったかどうかはキーがサービスに伝えます。'], related: ['up', 'pin', 'biometrics', 'always-uv'] },
        { id: 'always-uv', term: '常時 UV', reading: 'じょうじユーブイ', aliases: ['alwaysUv'], summary: 'キーを使うたびにユーザー検証を必須にする、CTAP 2.1 の設定です。', body: ['オンにすると、タッチだけを求めるサービスでも PIN か指紋の確認が行われます。'], related: ['uv'] },
        { id: 'min-pin-length', term: '最小 PIN 長', reading: 'さいしょうピンちょう', aliases: ['minPINLength'], summary: 'キーが受け付ける PIN の最短の長さで、CTAP 2.1 では引き上げられます。', body: ['初期値は 4 です。管理者が引き上げることができ、下げるには初期化するしかありません。'], related: ['pin', 'ctap'] },
      ],
    },
    {
      id: 'credentials',
      title: '登録と保存',
      terms: [
        { id: 'credential', term: '認証情報（クレデンシャル）', reading: 'にんしょうじょうほう', summary: '認証器が一つのサービスの一つのアカウントのために作る、鍵のペアとデータです。', body: ['認証情報には ID があり、秘密鍵は認証器に、公開鍵はサービスにあります。キーに保存する「検出可能」なものと、「検出不可能」なものがあります。'], related: ['discoverable', 'non-discoverable', 'rp'] },
        { id: 'discoverable', term: '検出可能な認証情報', reading: 'けんしゅつかのうなにんしょうじょうほう', aliases: ['常駐キー', 'Resident Key'], summary: 'アカウントと一緒に認証器に保存され、ユーザー名を入力しなくて済む認証情報です。', body: ['パスキーは検出可能な認証情報です。セキュリティキーでは、限られた保存領域のスロットを一つずつ使います。'], related: ['non-discoverable', 'slot', 'passkey'] },
        { id: 'non-discoverable', term: '検出不可能な認証情報', reading: 'けんしゅつふかのうなにんしょうじょうほう', aliases: ['非常駐キー'], summary: 'データをサービス側が保管し、サインインのときにキーへ渡す認証情報です。', body: ['キーは認証情報 ID から秘密鍵を組み立て直せるので、キーには何も保存されず、数の制限もありません。ただしサービスが先にアカウントを知っている必要があります。'], related: ['discoverable', 'zero-slot'] },
        { id: 'slot', term: 'スロット（保存領域）', reading: 'ほぞんりょういき', summary: 'セキュリティキーで、検出可能な認証情報を一つ保存する場所です。', body: ['保存できるパスキーの数は機種により数十から数百です。「パスキーの管理」で使用中と空きのスロットを確認できます。'], related: ['discoverable', 'zero-slot', 'health-check'] },
        { id: 'rp', term: 'RP（リライングパーティ）', reading: 'Relying Party', aliases: ['RP ID'], summary: 'サインイン先のサービスのことで、ドメイン名 (RP ID) で識別されます。', body: ['認証情報はそれぞれ RP ID に結び付いています。ブラウザーはキーに頼む前に、サイトが本当にそのドメインのものかを確かめます。'], related: ['phishing', 'credential'] },
        { id: 'registration', term: '登録と認証', reading: 'とうろくとにんしょう', summary: 'サービスのために認証情報を作ることと、あとでそれを持っていると証明することです。', body: ['登録 (makeCredential) で鍵のペアを作り、公開鍵をサービスに渡します。認証 (getAssertion) ではチャレンジに秘密鍵で署名します。'], related: ['credential', 'attestation'] },
        { id: 'attestation', term: 'アテステーション', aliases: ['構成証明'], summary: 'どの機種が認証情報を作ったかを、メーカーの鍵の署名付きでサービスに示す情報です。', body: ['特定の機種だけを受け入れたいサービスは、登録時にアテステーションを確認します。一般向けのサービスの多くは求めません。'], related: ['registration', 'aaguid'] },
      ],
    },
    {
      id: 'key-info',
      title: 'キーの情報',
      terms: [
        { id: 'aaguid', term: 'AAGUID', reading: 'Authenticator Attestation GUID', summary: '認証器の機種を表す 128 ビットの識別子で、同じ機種のキーはすべて同じ値です。', body: ['1 本ごとではなく機種を表します。Zevrin Ostrel はこれで MDS から機種を探します。'], related: ['mds', 'ledger'] },
        { id: 'mds', term: 'MDS（メタデータサービス）', reading: 'Metadata Service', summary: 'FIDO Alliance が公開する、署名付きの認証器の機種一覧です。', body: ['機種ごとの名前、認定、機能、セキュリティ通知がわかります。Zevrin Ostrel は使う前に署名を確かめます。'], related: ['aaguid', 'certification', 'fido-alliance'] },
        { id: 'certification', term: 'FIDO 認定', reading: 'ファイドにんてい', aliases: ['FIDO Certified'], summary: '製品が標準どおりに動くことを FIDO Alliance が試験して認めるものです。', body: ['機能の認定では相互運用性を、認証器の認定レベル（L1 以上）では鍵の守り方も評価します。'], related: ['mds', 'fido-alliance'] },
        { id: 'firmware', term: 'ファームウェア', summary: 'キーに組み込まれたソフトウェアです。', body: ['多くのセキュリティキーでは、安全のため更新できません。欠陥はキーの交換で解決し、そうした欠陥は MDS で報告されます。'], related: ['mds'] },
        { id: 'hmac-secret', term: 'hmac-secret', reading: 'エイチマックシークレット', summary: '認証情報と与えた値から、決まった秘密の値を導き出す CTAP の拡張機能です。', body: ['ソフトウェアがキーを使ってデータを暗号化するのに使えます。Zevrin Ostrel はセキュリティキーで暗号化する台帳のバックアップに使います。'], related: ['backup'] },
        { id: 'nfc', term: 'NFC', reading: 'エヌエフシー（Near Field Communication）', summary: 'キーをスマートフォンにかざして使うための近距離無線です。', body: ['NFC に対応したキーは、挿さずにスマートフォンにかざすだけで使えます。Zevrin Ostrel 自体は USB でだけキーとやり取りします。'], related: ['security-key'] },
      ],
    },
    {
      id: 'app',
      title: 'このアプリで使う用語',
      terms: [
        { id: 'ledger', term: 'キー台帳', reading: 'キーだいちょう', aliases: ['キー管理'], summary: 'ニックネームやメモ、独自の項目を付けて手元のキーをまとめた、Zevrin Ostrel の一覧です。', body: ['このコンピューターに保存され、各キーが作った台帳専用の認証情報で、挿しているキーを見分けます。'], related: ['zero-slot', 'identify', 'aaguid'] },
        { id: 'zero-slot', term: 'スロット消費ゼロ', reading: 'スロットしょうひゼロ', summary: 'キーを台帳に登録しても、パスキーの保存領域を使わないことです。', body: ['台帳は検出不可能な認証情報を使うので、キーには保存されません。'], related: ['non-discoverable', 'slot', 'ledger'] },
        { id: 'identify', term: '照合', reading: 'しょうごう', summary: '挿しているキーが台帳のどのレコードのものかを確かめることです。', body: ['台帳用の認証情報で署名するようキーに求めます。署名できるのは登録したキーだけです。U2F キーでは、見つかったキーをタッチで確かめます（30 秒以内）。挿したときに自動で行う照合だけはタッチが要りません。'], related: ['ledger'] },
        { id: 'reset', term: '初期化（工場出荷リセット）', reading: 'しょきか', summary: 'キーの PIN・パスキー・指紋を消して、出荷時の状態に戻すことです。', body: ['挿してからおよそ 10 秒以内にタッチしたときだけ受け付けられます。そのあとは、台帳も含めてあらゆる所で登録し直す必要があります。'], related: ['pin', 'ledger'] },
        { id: 'health-check', term: '健康診断', reading: 'けんこうしんだん', summary: 'キーの PIN・保存領域・指紋・動作をまとめて調べる、Zevrin Ostrel の機能です。', body: ['スロットを使わない試しの登録とサインインを含み、項目ごとに評価します。'], related: ['slot', 'pin'] },
        { id: 'backup', term: 'バックアップ', summary: '台帳を復元・移行するための、暗号化されたファイルです。', body: ['パスワードか、セキュリティキーの hmac-secret で暗号化します。パスキーが含まれることはありません。'], related: ['ledger', 'hmac-secret'] },
        { id: 'kitting', term: '一括セットアップ（キッティング）', reading: 'いっかつセットアップ', aliases: ['キッティング'], summary: '配布するたくさんのキーを、同じ手順で 1 本ずつ準備することです。', body: ['初期 PIN、台帳への登録、最小 PIN 長、PIN 変更の強制を、それぞれ含めるかどうか選べます。'], related: ['ledger', 'min-pin-length'] },
      ],
    },
  ] satisfies GlossaryCategory[],
};
