// Every text of the setup window, one row per language in LANGUAGES order. The rows are checked
// while compiling (ui/texts.h): all 16 present and non-empty, the same holes as English, and
// "Quolix RamDisk", "qramdisk" and "RAM" kept in Latin letters. French writes a no-break space
// (\u00A0) before ":", ";", "?" and "!".

#include "ui/text_table.h"

#include <array>

namespace qv::ui::texts {

// ---- Window title ----

constexpr TranslatedText window_title_setup = translated({
    {"en", "Quolix RamDisk Setup"},
    {"be", "Усталёўка Quolix RamDisk"},
    {"de", "Quolix RamDisk-Setup"},
    {"es", "Instalación de Quolix RamDisk"},
    {"fr", "Installation de Quolix RamDisk"},
    {"it", "Installazione di Quolix RamDisk"},
    {"ja", "Quolix RamDiskセットアップ"},
    {"ko", "Quolix RamDisk 설치 프로그램"},
    {"nl", "Installatie van Quolix RamDisk"},
    {"pl", "Instalator Quolix RamDisk"},
    {"pt_BR", "Instalação do Quolix RamDisk"},
    {"ru", "Установка Quolix RamDisk"},
    {"tr", "Quolix RamDisk Kurulumu"},
    {"uk", "Інсталяція Quolix RamDisk"},
    {"zh_CN", "Quolix RamDisk 安装程序"},
    {"zh_TW", "Quolix RamDisk 安裝程式"},
});

constexpr TranslatedText window_title_uninstall = translated({
    {"en", "Uninstall Quolix RamDisk"},
    {"be", "Выдаленне Quolix RamDisk"},
    {"de", "Deinstallation von Quolix RamDisk"},
    {"es", "Desinstalación de Quolix RamDisk"},
    {"fr", "Désinstallation de Quolix RamDisk"},
    {"it", "Disinstallazione di Quolix RamDisk"},
    {"ja", "Quolix RamDiskのアンインストール"},
    {"ko", "Quolix RamDisk 제거"},
    {"nl", "Quolix RamDisk verwijderen"},
    {"pl", "Dezinstalator Quolix RamDisk"},
    {"pt_BR", "Desinstalação do Quolix RamDisk"},
    {"ru", "Удаление Quolix RamDisk"},
    {"tr", "Quolix RamDisk Kaldırma"},
    {"uk", "Видалення Quolix RamDisk"},
    {"zh_CN", "卸载 Quolix RamDisk"},
    {"zh_TW", "解除安裝 Quolix RamDisk"},
});

// ---- Page headings ----

constexpr TranslatedText heading_install = translated({
    {"en", "Install Quolix RamDisk"},
    {"be", "Усталяваць Quolix RamDisk"},
    {"de", "Quolix RamDisk installieren"},
    {"es", "Instalar Quolix RamDisk"},
    {"fr", "Installer Quolix RamDisk"},
    {"it", "Installa Quolix RamDisk"},
    {"ja", "Quolix RamDiskの\u200Bインストール"},
    {"ko", "Quolix RamDisk 설치"},
    {"nl", "Quolix RamDisk installeren"},
    {"pl", "Zainstaluj Quolix RamDisk"},
    {"pt_BR", "Instalar o Quolix RamDisk"},
    {"ru", "Установить Quolix RamDisk"},
    {"tr", "Quolix RamDisk'i yükle"},
    {"uk", "Інсталювати Quolix RamDisk"},
    {"zh_CN", "安装 Quolix RamDisk"},
    {"zh_TW", "安裝 Quolix RamDisk"},
});

constexpr TranslatedText heading_update = translated({
    {"en", "Update Quolix RamDisk"},
    {"be", "Абнавіць Quolix RamDisk"},
    {"de", "Quolix RamDisk aktualisieren"},
    {"es", "Actualizar Quolix RamDisk"},
    {"fr", "Mettre à jour Quolix RamDisk"},
    {"it", "Aggiorna Quolix RamDisk"},
    {"ja", "Quolix RamDiskの\u200B更新"},
    {"ko", "Quolix RamDisk 업데이트"},
    {"nl", "Quolix RamDisk bijwerken"},
    {"pl", "Zaktualizuj Quolix RamDisk"},
    {"pt_BR", "Atualizar o Quolix RamDisk"},
    {"ru", "Обновить Quolix RamDisk"},
    {"tr", "Quolix RamDisk'i güncelle"},
    {"uk", "Оновити Quolix RamDisk"},
    {"zh_CN", "更新 Quolix RamDisk"},
    {"zh_TW", "更新 Quolix RamDisk"},
});

// This cannot be made by adding a word to heading_install, since "again" has a different place in
// each language: last in English, before the verb in German ("erneut installieren"), first in
// Chinese ("重新"). Spanish, French, Italian and Brazilian Portuguese have no separate word at all
// and use a single verb such as "Reinstalar". A change of the verb in heading_install therefore
// has to be carried over here by hand, row by row.
constexpr TranslatedText heading_install_again = translated({
    {"en", "Install Quolix RamDisk again"},
    {"be", "Усталяваць Quolix RamDisk нанова"},
    {"de", "Quolix RamDisk erneut installieren"},
    {"es", "Reinstalar Quolix RamDisk"},
    {"fr", "Réinstaller Quolix RamDisk"},
    {"it", "Reinstalla Quolix RamDisk"},
    {"ja", "Quolix RamDiskの\u200B再インストール"},
    {"ko", "Quolix RamDisk 다시 설치"},
    {"nl", "Quolix RamDisk opnieuw installeren"},
    {"pl", "Zainstaluj ponownie Quolix RamDisk"},
    {"pt_BR", "Reinstalar o Quolix RamDisk"},
    {"ru", "Установить Quolix RamDisk заново"},
    {"tr", "Quolix RamDisk'i yeniden yükle"},
    {"uk", "Інсталювати Quolix RamDisk знову"},
    {"zh_CN", "重新\u200B安装 Quolix RamDisk"},
    {"zh_TW", "重新\u200B安裝 Quolix RamDisk"},
});

constexpr TranslatedText heading_remove = translated({
    {"en", "Remove Quolix RamDisk?"},
    {"be", "Выдаліць Quolix RamDisk?"},
    {"de", "Quolix RamDisk entfernen?"},
    {"es", "¿Desinstalar Quolix RamDisk?"},
    {"fr", "Désinstaller Quolix RamDisk\u00A0?"},
    {"it", "Disinstallare Quolix RamDisk?"},
    {"ja", "Quolix RamDiskを\u200Bアンインストールしますか？"},
    {"ko", "Quolix RamDisk를 제거할까요?"},
    {"nl", "Quolix RamDisk verwijderen?"},
    {"pl", "Usunąć Quolix RamDisk?"},
    {"pt_BR", "Desinstalar o Quolix RamDisk?"},
    {"ru", "Удалить Quolix RamDisk?"},
    {"tr", "Quolix RamDisk kaldırılsın mı?"},
    {"uk", "Видалити Quolix RamDisk?"},
    {"zh_CN", "要\u200B卸载 Quolix RamDisk 吗？"},
    {"zh_TW", "要\u200B解除安裝 Quolix RamDisk 嗎？"},
});

// The same word as button_options, but without the "…" that the button carries, so the two are
// separate texts and have to be changed together. English and French are spelled alike, and so are
// Belarusian and Russian; equal rows here are correct and not a row left untranslated.
constexpr TranslatedText heading_options = translated({
    {"en", "Options"},
    {"be", "Параметры"},
    {"de", "Optionen"},
    {"es", "Opciones"},
    {"fr", "Options"},
    {"it", "Opzioni"},
    {"ja", "オプション"},
    {"ko", "옵션"},
    {"nl", "Opties"},
    {"pl", "Opcje"},
    {"pt_BR", "Opções"},
    {"ru", "Параметры"},
    {"tr", "Seçenekler"},
    {"uk", "Параметри"},
    {"zh_CN", "选项"},
    {"zh_TW", "選項"},
});

// The term for the agreement comes back in license_link and in both license_acceptance texts, and
// the reader has to recognise it as the same document. German, for example, says
// "Lizenzvereinbarung" in each of the four. Turkish has capitals here and in the link, but small
// letters inside the sentences, where the word also takes a case ending. A new term in one place
// needs the other three changed too.
constexpr TranslatedText heading_license = translated({
    {"en", "License Agreement"},
    {"be", "Ліцэнзійнае пагадненне"},
    {"de", "Lizenzvereinbarung"},
    {"es", "Contrato de licencia"},
    {"fr", "Contrat de licence"},
    {"it", "Contratto di licenza"},
    {"ja", "使用許諾契約"},
    {"ko", "사용권 계약"},
    {"nl", "Licentieovereenkomst"},
    {"pl", "Umowa licencyjna"},
    {"pt_BR", "Contrato de licença"},
    {"ru", "Лицензионное соглашение"},
    {"tr", "Lisans Sözleşmesi"},
    {"uk", "Ліцензійна угода"},
    {"zh_CN", "许可协议"},
    {"zh_TW", "授權合約"},
});

// Whole sentences, not a verb joined to the product's name: English begins with the verb, German
// and Dutch put the name first and the verb last, French ends with "en cours". Building it from
// parts would break the word order in about half of the rows. There is no "…" at the end, as in
// the other headings and the step texts; the wording alone says that the work is still going on.
constexpr TranslatedText heading_installing = translated({
    {"en", "Installing Quolix RamDisk"},
    {"be", "Ідзе ўсталёўка Quolix RamDisk"},
    {"de", "Quolix RamDisk wird installiert"},
    {"es", "Instalando Quolix RamDisk"},
    {"fr", "Installation de Quolix RamDisk en cours"},
    {"it", "Installazione di Quolix RamDisk in corso"},
    {"ja", "Quolix RamDiskを\u200Bインストールしています"},
    {"ko", "Quolix RamDisk 설치 중"},
    {"nl", "Quolix RamDisk wordt geïnstalleerd"},
    {"pl", "Instalowanie Quolix RamDisk"},
    {"pt_BR", "Instalando o Quolix RamDisk"},
    {"ru", "Идёт установка Quolix RamDisk"},
    {"tr", "Quolix RamDisk yükleniyor"},
    {"uk", "Триває інсталяція Quolix RamDisk"},
    {"zh_CN", "正在\u200B安装 Quolix RamDisk"},
    {"zh_TW", "正在\u200B安裝 Quolix RamDisk"},
});

// The rows follow heading_installing in form, but exchanging one word is not enough in each
// language. Belarusian shows why: after the vowel of "Ідзе" the word for installing starts with
// "ў" ("Ідзе ўсталёўка"), while at the start of the window title it is "Усталёўка". The word for
// updating starts with "а" and does not change. Check the neighbouring words whenever a verb is
// replaced in one of these headings.
constexpr TranslatedText heading_updating = translated({
    {"en", "Updating Quolix RamDisk"},
    {"be", "Ідзе абнаўленне Quolix RamDisk"},
    {"de", "Quolix RamDisk wird aktualisiert"},
    {"es", "Actualizando Quolix RamDisk"},
    {"fr", "Mise à jour de Quolix RamDisk en cours"},
    {"it", "Aggiornamento di Quolix RamDisk in corso"},
    {"ja", "Quolix RamDiskを\u200B更新しています"},
    {"ko", "Quolix RamDisk 업데이트 중"},
    {"nl", "Quolix RamDisk wordt bijgewerkt"},
    {"pl", "Aktualizowanie Quolix RamDisk"},
    {"pt_BR", "Atualizando o Quolix RamDisk"},
    {"ru", "Идёт обновление Quolix RamDisk"},
    {"tr", "Quolix RamDisk güncelleniyor"},
    {"uk", "Триває оновлення Quolix RamDisk"},
    {"zh_CN", "正在\u200B更新 Quolix RamDisk"},
    {"zh_TW", "正在\u200B更新 Quolix RamDisk"},
});

// Some languages use one word for removing the product and another for removing its parts. Spanish
// has "Desinstalando" here but "Eliminando" in the step texts; French, Italian, Japanese,
// Brazilian Portuguese and both Chinese make the same distinction. English, German, Dutch and
// Korean use one word for both. Do not align this heading with step_removing_files and its
// neighbours on the strength of the English row alone.
constexpr TranslatedText heading_removing = translated({
    {"en", "Removing Quolix RamDisk"},
    {"be", "Ідзе выдаленне Quolix RamDisk"},
    {"de", "Quolix RamDisk wird entfernt"},
    {"es", "Desinstalando Quolix RamDisk"},
    {"fr", "Désinstallation de Quolix RamDisk en cours"},
    {"it", "Disinstallazione di Quolix RamDisk in corso"},
    {"ja", "Quolix RamDiskを\u200Bアンインストールしています"},
    {"ko", "Quolix RamDisk 제거 중"},
    {"nl", "Quolix RamDisk wordt verwijderd"},
    {"pl", "Usuwanie Quolix RamDisk"},
    {"pt_BR", "Desinstalando o Quolix RamDisk"},
    {"ru", "Идёт удаление Quolix RamDisk"},
    {"tr", "Quolix RamDisk kaldırılıyor"},
    {"uk", "Триває видалення Quolix RamDisk"},
    {"zh_CN", "正在\u200B卸载 Quolix RamDisk"},
    {"zh_TW", "正在\u200B解除安裝 Quolix RamDisk"},
});

// A finished state, in contrast to heading_installing, so it is true only after the work has
// succeeded. The grammar depends on the product's name: the Korean particle "가" fits a name that
// is spoken with a vowel at its end, and Belarusian and Russian give the participle a masculine
// ending. Polish and Ukrainian avoid the question with an impersonal form. Another name would need
// these rows read again, not just a replaced word.
constexpr TranslatedText heading_installed = translated({
    {"en", "Quolix RamDisk is installed"},
    {"be", "Quolix RamDisk усталяваны"},
    {"de", "Quolix RamDisk wurde installiert"},
    {"es", "Quolix RamDisk se ha instalado"},
    {"fr", "Quolix RamDisk a été installé"},
    {"it", "Quolix RamDisk è stato installato"},
    {"ja", "Quolix RamDiskが\u200Bインストールされました"},
    {"ko", "Quolix RamDisk가 설치되었습니다"},
    {"nl", "Quolix RamDisk is geïnstalleerd"},
    {"pl", "Zainstalowano Quolix RamDisk"},
    {"pt_BR", "O Quolix RamDisk foi instalado"},
    {"ru", "Quolix RamDisk установлен"},
    {"tr", "Quolix RamDisk yüklendi"},
    {"uk", "Quolix RamDisk інстальовано"},
    {"zh_CN", "Quolix RamDisk 已安装"},
    {"zh_TW", "Quolix RamDisk 已安裝"},
});

// An update has its own result heading, because "is installed" would leave open whether the older
// version was replaced. Both Chinese rows are the same characters, since "已更新" is written alike in
// the two scripts. They need no break mark: the ordinary space after the product's name already
// gives the line a place to wrap, while the Japanese row has no space there and gets its mark
// after "が".
constexpr TranslatedText heading_updated = translated({
    {"en", "Quolix RamDisk is updated"},
    {"be", "Quolix RamDisk абноўлены"},
    {"de", "Quolix RamDisk wurde aktualisiert"},
    {"es", "Quolix RamDisk se ha actualizado"},
    {"fr", "Quolix RamDisk a été mis à jour"},
    {"it", "Quolix RamDisk è stato aggiornato"},
    {"ja", "Quolix RamDiskが\u200B更新されました"},
    {"ko", "Quolix RamDisk가 업데이트되었습니다"},
    {"nl", "Quolix RamDisk is bijgewerkt"},
    {"pl", "Zaktualizowano Quolix RamDisk"},
    {"pt_BR", "O Quolix RamDisk foi atualizado"},
    {"ru", "Quolix RamDisk обновлён"},
    {"tr", "Quolix RamDisk güncellendi"},
    {"uk", "Quolix RamDisk оновлено"},
    {"zh_CN", "Quolix RamDisk 已更新"},
    {"zh_TW", "Quolix RamDisk 已更新"},
});

constexpr TranslatedText heading_removed = translated({
    {"en", "Quolix RamDisk is removed"},
    {"be", "Quolix RamDisk выдалены"},
    {"de", "Quolix RamDisk wurde entfernt"},
    {"es", "Quolix RamDisk se ha desinstalado"},
    {"fr", "Quolix RamDisk a été désinstallé"},
    {"it", "Quolix RamDisk è stato disinstallato"},
    {"ja", "Quolix RamDiskが\u200Bアンインストールされました"},
    {"ko", "Quolix RamDisk가 제거되었습니다"},
    {"nl", "Quolix RamDisk is verwijderd"},
    {"pl", "Usunięto Quolix RamDisk"},
    {"pt_BR", "O Quolix RamDisk foi desinstalado"},
    {"ru", "Quolix RamDisk удалён"},
    {"tr", "Quolix RamDisk kaldırıldı"},
    {"uk", "Quolix RamDisk видалено"},
    {"zh_CN", "Quolix RamDisk 已卸载"},
    {"zh_TW", "Quolix RamDisk 已\u200B解除安裝"},
});

// Gives the outcome alone: no reason, and no claim about whether the changes made so far were
// taken back. That second claim is the subject of failure_undone. Turkish "yüklenemedi" and
// Chinese "未能" say "could not be installed", a shade stronger than the English "was not". The
// French row writes the apostrophe as ’, as the other French texts do, so a search with the
// straight ' finds nothing.
constexpr TranslatedText heading_not_installed = translated({
    {"en", "Quolix RamDisk was not installed"},
    {"be", "Quolix RamDisk не ўсталяваны"},
    {"de", "Quolix RamDisk wurde nicht installiert"},
    {"es", "Quolix RamDisk no se ha instalado"},
    {"fr", "Quolix RamDisk n’a pas été installé"},
    {"it", "Quolix RamDisk non è stato installato"},
    {"ja", "Quolix RamDiskは\u200Bインストールされませんでした"},
    {"ko", "Quolix RamDisk가 설치되지 않았습니다"},
    {"nl", "Quolix RamDisk is niet geïnstalleerd"},
    {"pl", "Nie zainstalowano Quolix RamDisk"},
    {"pt_BR", "O Quolix RamDisk não foi instalado"},
    {"ru", "Quolix RamDisk не установлен"},
    {"tr", "Quolix RamDisk yüklenemedi"},
    {"uk", "Quolix RamDisk не інстальовано"},
    {"zh_CN", "Quolix RamDisk 未能\u200B安装"},
    {"zh_TW", "Quolix RamDisk 未能\u200B安裝"},
});

// "Completely" is the word that matters: some of the product may be gone and some still there, so
// a plain "was not removed" would be wrong. It is among the longest headings, and the Japanese row
// has three break marks and the Chinese rows two each, which lets the line wrap between words at
// several widths. Keep marks at the word borders when the sentence is changed, or the break may
// fall inside a word.
constexpr TranslatedText heading_not_removed_completely = translated({
    {"en", "Quolix RamDisk was not removed completely"},
    {"be", "Quolix RamDisk выдалены не цалкам"},
    {"de", "Quolix RamDisk wurde nicht vollständig entfernt"},
    {"es", "Quolix RamDisk no se ha desinstalado por completo"},
    {"fr", "Quolix RamDisk n’a pas été entièrement désinstallé"},
    {"it", "Quolix RamDisk non è stato disinstallato completamente"},
    {"ja", "Quolix RamDiskを\u200B完全には\u200Bアンインストール\u200Bできませんでした"},
    {"ko", "Quolix RamDisk가 완전히 제거되지 않았습니다"},
    {"nl", "Quolix RamDisk is niet volledig verwijderd"},
    {"pl", "Nie usunięto całkowicie Quolix RamDisk"},
    {"pt_BR", "O Quolix RamDisk não foi desinstalado completamente"},
    {"ru", "Quolix RamDisk удалён не полностью"},
    {"tr", "Quolix RamDisk tamamen kaldırılamadı"},
    {"uk", "Quolix RamDisk видалено не повністю"},
    {"zh_CN", "Quolix RamDisk 未能\u200B完全\u200B卸载"},
    {"zh_TW", "Quolix RamDisk 未能\u200B完全\u200B解除安裝"},
});

// ---- Version line ----

constexpr TranslatedText version_line = translated({
    {"en", "Version {}"},
    {"be", "Версія {}"},
    {"de", "Version {}"},
    {"es", "Versión {}"},
    {"fr", "Version {}"},
    {"it", "Versione {}"},
    {"ja", "バージョン{}"},
    {"ko", "버전 {}"},
    {"nl", "Versie {}"},
    {"pl", "Wersja {}"},
    {"pt_BR", "Versão {}"},
    {"ru", "Версия {}"},
    {"tr", "Sürüm {}"},
    {"uk", "Версія {}"},
    {"zh_CN", "版本 {}"},
    {"zh_TW", "版本 {}"},
});

// Japanese names the installed version first.
constexpr TranslatedText version_replaces = translated({
    {"en", "Version {} replaces {}"},
    {"be", "Версія {} замест {}"},
    {"de", "Version {} ersetzt {}"},
    {"es", "La versión {} sustituye a la {}"},
    {"fr", "La version {} remplace la {}"},
    {"it", "La versione {} sostituisce la {}"},
    {"ja", "バージョン{1}からバージョン{0}へ"},
    {"ko", "버전 {}(기존 버전 {} 대체)"},
    {"nl", "Versie {} vervangt {}"},
    {"pl", "Wersja {} zamiast {}"},
    {"pt_BR", "A versão {} substitui a {}"},
    {"ru", "Версия {} вместо {}"},
    {"tr", "Sürüm {} ({} yerine)"},
    {"uk", "Версія {} замість {}"},
    {"zh_CN", "版本 {} 将替换 {}"},
    {"zh_TW", "版本 {} 將取代 {}"},
});

// ---- Folder chooser ----

constexpr TranslatedText folder_dialog_title = translated({
    {"en", "Where to install Quolix RamDisk"},
    {"be", "Куды ўсталяваць Quolix RamDisk"},
    {"de", "Installationsort für Quolix RamDisk"},
    {"es", "Dónde instalar Quolix RamDisk"},
    {"fr", "Où installer Quolix RamDisk"},
    {"it", "Dove installare Quolix RamDisk"},
    {"ja", "Quolix RamDiskのインストール先"},
    {"ko", "Quolix RamDisk 설치 위치"},
    {"nl", "Installatielocatie van Quolix RamDisk"},
    {"pl", "Gdzie zainstalować Quolix RamDisk"},
    {"pt_BR", "Onde instalar o Quolix RamDisk"},
    {"ru", "Куда установить Quolix RamDisk"},
    {"tr", "Quolix RamDisk'in yükleneceği yer"},
    {"uk", "Куди інсталювати Quolix RamDisk"},
    {"zh_CN", "Quolix RamDisk 的安装位置"},
    {"zh_TW", "Quolix RamDisk 的安裝位置"},
});

// The identifier speaks of NTFS, but the sentence accepts ReFS as well, so go by the text when
// deciding what it stands for. It holds two conditions, the file system and a local drive, and
// then three exclusions: network, removable and RAM disk. A drive refused for one of them is
// covered without a text of its own. The Japanese row is split in the middle of a word;
// neighbouring literals are joined by the compiler, so the reader sees no gap.
constexpr TranslatedText folder_problem_not_local_ntfs = translated({
    {"en",
     "Choose a folder on a local NTFS or ReFS drive: not on a network drive, a removable one or a RAM disk."},
    {"be",
     "Выберыце папку на лакальным дыску з NTFS або ReFS: не на сеткавым, не на здымным і не на RAM-дыску."},
    {"de",
     "Wählen Sie einen Ordner auf einem lokalen NTFS- oder ReFS-Laufwerk: nicht auf einem Netzlaufwerk, "
     "einem Wechseldatenträger oder einer RAM-Disk."},
    {"es",
     "Elija una carpeta de una unidad local NTFS o ReFS: no de una unidad de red, una extraíble ni un disco "
     "RAM."},
    {"fr",
     "Choisissez un dossier sur un lecteur local NTFS ou ReFS\u00A0: pas sur un lecteur réseau, un lecteur "
     "amovible ou un disque RAM."},
    {"it",
     "Scegli una cartella su un’unità locale NTFS o ReFS: non su un’unità di rete, un’unità rimovibile o un "
     "disco RAM."},
    {"ja",
     "ローカルの\u200BNTFSまたは\u200BReFSドライブ上の\u200Bフォルダーを\u200B選んでください。\u200Bネットワ"
     "ークドライブ、\u200Bリムーバブルドライブ、\u200BRAMディスクは\u200B使えません。"},
    {"ko",
     "로컬 NTFS 또는 ReFS 드라이브의 폴더를 선택하세요. 네트워크 드라이브, 이동식 드라이브, RAM 디스크는 "
     "사용할 수 없습니다."},
    {"nl",
     "Kies een map op een lokaal NTFS- of ReFS-station: niet op een netwerkstation, een verwisselbaar "
     "station of een RAM-schijf."},
    {"pl",
     "Wybierz folder na lokalnym dysku NTFS lub ReFS: nie na dysku sieciowym, wymiennym ani na dysku RAM."},
    {"pt_BR",
     "Escolha uma pasta em uma unidade local NTFS ou ReFS: não em uma unidade de rede, em uma removível nem "
     "em um disco RAM."},
    {"ru",
     "Выберите папку на локальном диске с NTFS или ReFS: не на сетевом, не на съёмном и не на RAM-диске."},
    {"tr",
     "Yerel bir NTFS veya ReFS sürücüsünde bir klasör seçin: ağ sürücüsü, çıkarılabilir sürücü ya da RAM "
     "diski olmasın."},
    {"uk",
     "Виберіть папку на локальному диску з NTFS або ReFS: не на мережевому, не на знімному і не на "
     "RAM-диску."},
    {"zh_CN",
     "请选择\u200B本地 NTFS 或 ReFS "
     "驱动器上的\u200B文件夹：\u200B不能是\u200B网络驱动器、\u200B可移动驱动器或 RAM 磁盘。"},
    {"zh_TW",
     "請選擇\u200B本機 NTFS 或 ReFS "
     "磁碟機上的\u200B資料夾：\u200B不能是\u200B網路磁碟機、\u200B卸除式磁碟機或 RAM 磁碟。"},
});

// The hole takes the folder. With D:\Tools the English row becomes "D:\Tools has other files in
// it: choose an empty folder or another place." A path cannot take a case ending, so Belarusian,
// Polish, Russian and Ukrainian put their word for "folder" before the hole and bend that word
// instead. In the Japanese row the hole stands in a literal of its own; joined with the next one
// it reads "{}には", with no space between.
constexpr TranslatedText folder_problem_not_empty = translated({
    {"en", "{} has other files in it: choose an empty folder or another place."},
    {"be", "У папцы {} ёсць іншыя файлы: выберыце пустую папку або іншае месца."},
    {"de", "{} enthält andere Dateien: Wählen Sie einen leeren Ordner oder einen anderen Ort."},
    {"es", "{} contiene otros archivos: elija una carpeta vacía u otra ubicación."},
    {"fr", "{} contient d’autres fichiers\u00A0: choisissez un dossier vide ou un autre emplacement."},
    {"it", "{} contiene altri file: scegli una cartella vuota o un’altra posizione."},
    {"ja",
     "{}"
     "には\u200B他の\u200Bファイルが\u200Bあります。\u200B空の\u200Bフォルダーか\u200B別の\u200B場所を\u200B"
     "選んでください。"},
    {"ko", "{}에 다른 파일이 있습니다. 빈 폴더나 다른 위치를 선택하세요."},
    {"nl", "{} bevat andere bestanden: kies een lege map of een andere locatie."},
    {"pl", "Folder {} zawiera inne pliki: wybierz pusty folder lub inne miejsce."},
    {"pt_BR", "{} contém outros arquivos: escolha uma pasta vazia ou outro local."},
    {"ru", "В папке {} есть другие файлы: выберите пустую папку или другое место."},
    {"tr", "{} içinde başka dosyalar var: boş bir klasör ya da başka bir yer seçin."},
    {"uk", "У папці {} є інші файли: виберіть порожню папку або інше місце."},
    {"zh_CN", "{} 中已有\u200B其他文件：\u200B请选择\u200B空文件夹或\u200B其他位置。"},
    {"zh_TW", "{} 中已有\u200B其他檔案：\u200B請選擇\u200B空的資料夾\u200B或其他位置。"},
});

// Covers two causes with one sentence: a link in the path, and a volume mounted in a folder. Both
// make a path whose real place is not where its name suggests. The advice has two ways out, the
// place it leads to or a different one, and both must survive a rewrite, since choosing the target
// directly is a valid answer. There is no hole, so the sentence does not tell the reader what the
// target is.
constexpr TranslatedText folder_problem_leads_elsewhere = translated({
    {"en",
     "The place chosen leads elsewhere, through a link or a volume mounted in a folder: choose the place it "
     "leads to, or another one."},
    {"be",
     "Выбранае месца праз спасылку або том, падключаны ў папку, вядзе ў іншае месца: выберыце тое месца, "
     "куды яно вядзе, або іншае."},
    {"de",
     "Der gewählte Ort führt über eine Verknüpfung oder ein in einem Ordner bereitgestelltes Volume an einen "
     "anderen Ort: Wählen Sie den Ort, zu dem er führt, oder einen anderen."},
    {"es",
     "La ubicación elegida lleva a otro sitio a través de un vínculo o de un volumen montado en una carpeta: "
     "elija la ubicación a la que lleva u otra distinta."},
    {"fr",
     "L’emplacement choisi mène ailleurs, par un lien ou un volume monté dans un dossier\u00A0: choisissez "
     "l’emplacement vers lequel il mène, ou un autre."},
    {"it",
     "La posizione scelta porta altrove, tramite un collegamento o un volume montato in una cartella: scegli "
     "la posizione a cui porta o un’altra."},
    {"ja",
     "選んだ\u200B場所は、\u200Bリンクまたは\u200Bフォルダーに\u200Bマウントされた\u200Bボリュームを\u200B通"
     "じて\u200B別の\u200B場所に\u200Bつながっています。\u200Bつながり先の\u200B場所か、\u200B別の\u200B場所"
     "を\u200B選んでください。"},
    {"ko",
     "선택한 위치는 링크나 폴더에 탑재된 볼륨을 통해 다른 위치로 연결됩니다. 연결되는 위치나 다른 위치를 "
     "선택하세요."},
    {"nl",
     "De gekozen locatie leidt via een koppeling of een in een map gekoppeld volume naar een andere plek: "
     "kies de plek waarnaar ze leidt, of een andere."},
    {"pl",
     "Wybrane miejsce prowadzi gdzie indziej, przez łącze lub wolumin zamontowany w folderze: wybierz "
     "miejsce, do którego prowadzi, albo inne."},
    {"pt_BR",
     "O local escolhido leva a outro lugar, por meio de um link ou de um volume montado em uma pasta: "
     "escolha o local para onde ele leva ou outro."},
    {"ru",
     "Выбранное место через ссылку или том, подключённый в папку, ведёт в другое место: выберите то место, "
     "куда оно ведёт, или другое."},
    {"tr",
     "Seçilen yer, bir bağlantı ya da bir klasöre bağlanmış bir birim üzerinden başka bir yere çıkıyor: "
     "vardığı yeri ya da başka bir yeri seçin."},
    {"uk",
     "Вибране місце через посилання або том, підключений до папки, веде в інше місце: виберіть те місце, "
     "куди воно веде, або інше."},
    {"zh_CN",
     "所选位置\u200B通过\u200B链接或\u200B装载到\u200B文件夹中的卷\u200B指向别处：\u200B请选择\u200B它指向的"
     "位置\u200B或其他位置。"},
    {"zh_TW",
     "所選位置\u200B透過\u200B連結或\u200B掛接到\u200B資料夾中的\u200B磁碟區\u200B指向別處：\u200B請選擇"
     "\u200B它指向的位置\u200B或其他位置。"},
});

constexpr TranslatedText folder_problem_semicolon = translated({
    {"en",
     "The folder’s path holds “;”, which separates the folders in the PATH: choose a folder without it."},
    {"be", "Шлях да папкі змяшчае «;», які раздзяляе папкі ў PATH: выберыце папку без гэтага знака."},
    {"de",
     "Der Pfad des Ordners enthält „;“, das die Ordner im PATH trennt: Wählen Sie einen Ordner ohne dieses "
     "Zeichen."},
    {"es",
     "La ruta de la carpeta contiene «;», que separa las carpetas del PATH: elija una carpeta sin ese "
     "carácter."},
    {"fr",
     "Le chemin du dossier contient «\u00A0;\u00A0», qui sépare les dossiers du PATH\u00A0: choisissez un "
     "dossier sans ce caractère."},
    {"it",
     "Il percorso della cartella contiene «;», che separa le cartelle nel PATH: scegli una cartella senza "
     "questo carattere."},
    {"ja",
     "フォルダーの\u200Bパスに\u200B「;」が\u200B含まれています。\u200B「;」は\u200BPATHの\u200B区切り文字"
     "なので、\u200B含まない\u200Bフォルダーを\u200B選んでください。"},
    {"ko", "폴더 경로에 PATH의 폴더 구분 문자인 “;”가 있습니다. “;”가 없는 폴더를 선택하세요."},
    {"nl", "Het pad van de map bevat ‘;’, dat de mappen in het PATH scheidt: kies een map zonder dit teken."},
    {"pl",
     "Ścieżka folderu zawiera „;”, który oddziela foldery w zmiennej PATH: wybierz folder bez tego znaku."},
    {"pt_BR",
     "O caminho da pasta contém “;”, que separa as pastas do PATH: escolha uma pasta sem esse caractere."},
    {"ru", "Путь к папке содержит «;», который разделяет папки в PATH: выберите папку без этого знака."},
    {"tr",
     "Klasörün yolunda PATH içindeki klasörleri ayıran “;” karakteri var: bu karakteri içermeyen bir klasör "
     "seçin."},
    {"uk", "Шлях до папки містить «;», який розділяє папки в PATH: виберіть папку без цього знака."},
    {"zh_CN",
     "文件夹路径中\u200B含有“;”，\u200B而“;”用于\u200B分隔 PATH 中的\u200B文件夹：\u200B请选择\u200B不含“;”"
     "的\u200B文件夹。"},
    {"zh_TW",
     "資料夾路徑中\u200B含有「;」，\u200B而「;」用於\u200B分隔 PATH 中的\u200B資料夾：\u200B請選擇\u200B不含"
     "「;」的\u200B資料夾。"},
});

// The rule has two directions, and a translation needs both: the folder may not lie inside the
// service's data folder, nor may it contain it. If the data were in D:\x\data, then D:\x\data\app
// falls under the first half and D:\x under the second. A sentence with "not inside" alone would
// leave the reader of the second case puzzled. No path is given, because the text has no hole.
constexpr TranslatedText folder_problem_service_data = translated({
    {"en",
     "The Quolix RamDisk service keeps its data here: choose a folder neither inside its data folder nor "
     "around it."},
    {"be",
     "Тут служба Quolix RamDisk захоўвае свае даныя: выберыце папку не ўнутры яе папкі даных і не вакол "
     "яе."},
    {"de",
     "Hier speichert der Dienst von Quolix RamDisk seine Daten: Wählen Sie einen Ordner, der weder in seinem "
     "Datenordner liegt noch ihn enthält."},
    {"es",
     "Aquí guarda sus datos el servicio de Quolix RamDisk: elija una carpeta que no esté dentro de su "
     "carpeta "
     "de datos ni la contenga."},
    {"fr",
     "Le service de Quolix RamDisk garde ses données ici\u00A0: choisissez un dossier qui ne se trouve pas "
     "dans son dossier de données et ne le contient pas."},
    {"it",
     "Qui il servizio di Quolix RamDisk conserva i suoi dati: scegli una cartella che non sia dentro la sua "
     "cartella dei dati né la contenga."},
    {"ja",
     "ここには\u200BQuolix RamDiskの\u200Bサービスが\u200Bデータを\u200B保存しています。\u200Bサービスの"
     "\u200Bデータフォルダーの\u200B中でも、\u200Bそれを\u200B含む場所でもない\u200Bフォルダーを\u200B"
     "選んでください。"},
    {"ko",
     "Quolix RamDisk 서비스가 이곳에 데이터를 보관합니다. 서비스의 데이터 폴더 안도 아니고 그 폴더를 "
     "포함하지도 않는 폴더를 선택하세요."},
    {"nl",
     "Hier bewaart de service van Quolix RamDisk zijn gegevens: kies een map die niet in zijn gegevensmap "
     "ligt en die map ook niet bevat."},
    {"pl",
     "Tutaj usługa Quolix RamDisk przechowuje swoje dane: wybierz folder, który nie leży w jej folderze "
     "danych ani go nie zawiera."},
    {"pt_BR",
     "Aqui o serviço do Quolix RamDisk guarda seus dados: escolha uma pasta que não esteja dentro da pasta "
     "de dados dele nem a contenha."},
    {"ru",
     "Здесь служба Quolix RamDisk хранит свои данные: выберите папку не внутри её папки данных и не "
     "содержащую её."},
    {"tr",
     "Quolix RamDisk hizmeti verilerini burada tutar: hizmetin veri klasörünün içinde olmayan ve onu "
     "içermeyen bir klasör seçin."},
    {"uk",
     "Тут служба Quolix RamDisk зберігає свої дані: виберіть папку не всередині її папки даних і не таку, "
     "що її містить."},
    {"zh_CN",
     "Quolix RamDisk 服务\u200B在此处\u200B保存数据：\u200B请选择\u200B既不在\u200B其数据文件夹内、\u200B"
     "也不包含\u200B该文件夹的\u200B文件夹。"},
    {"zh_TW",
     "Quolix RamDisk 服務\u200B在此處\u200B儲存資料：\u200B請選擇\u200B既不在\u200B服務的\u200B資料夾內、"
     "\u200B也不包含\u200B該資料夾的\u200B資料夾。"},
});

// Windows expands %NAME% in many places that hold a path, so D:\100%TEMP%x could turn into a
// different folder. The sentence speaks of the sign itself, so a single "%" is covered too. In
// these texts a hole is written {}, and the "%" is an ordinary character; used as a printf format
// the rows would be misread. The quotes around the sign follow each language, as in
// folder_problem_semicolon.
constexpr TranslatedText folder_problem_percent = translated({
    {"en",
     "The folder’s path holds “%”, which Windows takes for part of an environment variable: choose a "
     "folder without it."},
    {"be",
     "Шлях да папкі змяшчае «%», які Windows прымае за частку зменнай асяроддзя: выберыце папку без гэтага "
     "знака."},
    {"de",
     "Der Pfad des Ordners enthält „%“, das Windows als Teil einer Umgebungsvariablen liest: Wählen Sie "
     "einen Ordner ohne dieses Zeichen."},
    {"es",
     "La ruta de la carpeta contiene «%», que Windows toma como parte de una variable de entorno: elija una "
     "carpeta sin ese carácter."},
    {"fr",
     "Le chemin du dossier contient «\u00A0%\u00A0», que Windows prend pour une partie d’une variable "
     "d’environnement\u00A0: choisissez un dossier sans ce caractère."},
    {"it",
     "Il percorso della cartella contiene «%», che Windows interpreta come parte di una variabile "
     "d’ambiente: scegli una cartella senza questo carattere."},
    {"ja",
     "フォルダーの\u200Bパスに\u200B「%」が\u200B含まれています。\u200B「%」は\u200BWindowsが\u200B環境変数の"
     "\u200B一部と\u200B見なすので、\u200B含まない\u200Bフォルダーを\u200B選んでください。"},
    {"ko", "폴더 경로에 Windows가 환경 변수의 일부로 여기는 “%”가 있습니다. “%”가 없는 폴더를 선택하세요."},
    {"nl",
     "Het pad van de map bevat ‘%’, dat Windows opvat als deel van een omgevingsvariabele: kies een map "
     "zonder dit teken."},
    {"pl",
     "Ścieżka folderu zawiera „%”, który Windows traktuje jako część zmiennej środowiskowej: wybierz folder "
     "bez tego znaku."},
    {"pt_BR",
     "O caminho da pasta contém “%”, que o Windows toma como parte de uma variável de ambiente: escolha uma "
     "pasta sem esse caractere."},
    {"ru",
     "Путь к папке содержит «%», который Windows принимает за часть переменной среды: выберите папку без "
     "этого знака."},
    {"tr",
     "Klasörün yolunda Windows’un bir ortam değişkeninin parçası saydığı “%” karakteri var: bu karakteri "
     "içermeyen bir klasör seçin."},
    {"uk",
     "Шлях до папки містить «%», який Windows сприймає як частину змінної середовища: виберіть папку без "
     "цього знака."},
    {"zh_CN",
     "文件夹路径中\u200B含有“%”，\u200B而 Windows 会把“%”\u200B当作\u200B环境变量的\u200B一部分：\u200B请选择"
     "\u200B不含“%”的\u200B文件夹。"},
    {"zh_TW",
     "資料夾路徑中\u200B含有「%」，\u200B而 Windows 會把「%」\u200B當作\u200B環境變數的\u200B一部分：\u200B"
     "請選擇\u200B不含「%」的\u200B資料夾。"},
});

// "Once the files are in it" is the point: the folder's own path may still fit. Taking the classic
// Windows limit of 260 characters as an example, a folder path of 250 fits, but with a separator
// and a file name of 20 characters it comes to 271. Without that half of the sentence the reader
// would count the folder's path and find nothing wrong. The text states no number, so it need not
// change with the limit.
constexpr TranslatedText folder_problem_too_long = translated({
    {"en",
     "The folder’s path is too long for Windows once the files are in it: choose a folder with a shorter "
     "path."},
    {"be", "Шлях да папкі задоўгі для Windows, калі ў ёй будуць файлы: выберыце папку з карацейшым шляхам."},
    {"de",
     "Der Pfad des Ordners ist für Windows zu lang, sobald die Dateien darin liegen: Wählen Sie einen Ordner "
     "mit einem kürzeren Pfad."},
    {"es",
     "La ruta de la carpeta es demasiado larga para Windows cuando contenga los archivos: elija una carpeta "
     "con una ruta más corta."},
    {"fr",
     "Le chemin du dossier est trop long pour Windows une fois les fichiers dedans\u00A0: choisissez un "
     "dossier au chemin plus court."},
    {"it",
     "Il percorso della cartella è troppo lungo per Windows una volta inseriti i file: scegli una cartella "
     "con un percorso più breve."},
    {"ja",
     "フォルダーの\u200Bパスは、\u200Bファイルを\u200B入れると\u200BWindowsには\u200B長すぎます。\u200Bパスの"
     "\u200B短い\u200Bフォルダーを\u200B選んでください。"},
    {"ko",
     "파일이 들어가면 이 폴더 경로는 Windows에서 쓰기에 너무 깁니다. 경로가 더 짧은 폴더를 선택하세요."},
    {"nl",
     "Het pad van de map is te lang voor Windows zodra de bestanden erin staan: kies een map met een korter "
     "pad."},
    {"pl",
     "Ścieżka folderu jest za długa dla systemu Windows, gdy znajdą się w nim pliki: wybierz folder o "
     "krótszej ścieżce."},
    {"pt_BR",
     "O caminho da pasta é longo demais para o Windows quando os arquivos estiverem nela: escolha uma pasta "
     "com um caminho mais curto."},
    {"ru",
     "Путь к папке слишком длинный для Windows, когда в ней будут файлы: выберите папку с более коротким "
     "путём."},
    {"tr",
     "Dosyalar içine konduğunda klasörün yolu Windows için fazla uzun oluyor: daha kısa yollu bir klasör "
     "seçin."},
    {"uk", "Шлях до папки задовгий для Windows, коли в ній будуть файли: виберіть папку з коротшим шляхом."},
    {"zh_CN",
     "放入文件后，\u200B文件夹路径\u200B对 Windows 来说\u200B太长：\u200B请选择\u200B路径\u200B更短的\u200B"
     "文件夹。"},
    {"zh_TW",
     "放入檔案後，\u200B資料夾路徑\u200B對 Windows 來說\u200B太長：\u200B請選擇\u200B路徑\u200B較短的\u200B"
     "資料夾。"},
});

// The space can be in the name of any folder along the path, not just the last one, which is why
// the advice speaks of "names" in the plural. Windows drops trailing spaces from names in its
// usual handling of paths, so the same string can lead to another folder or to none. A trailing
// space cannot be seen, so the text has to name it. French "une espace" is feminine as the
// typographic term and is not a slip.
constexpr TranslatedText folder_problem_ends_in_space = translated({
    {"en",
     "A folder name in the path ends in a space, which Windows does not always keep: choose a folder whose "
     "names do not end in a space."},
    {"be",
     "Назва папкі ў шляху заканчваецца прабелам, які Windows захоўвае не заўсёды: выберыце папку, назвы ў "
     "шляху да якой не заканчваюцца прабелам."},
    {"de",
     "Ein Ordnername im Pfad endet mit einem Leerzeichen, das Windows nicht immer beibehält: Wählen Sie "
     "einen Ordner, dessen Namen nicht mit einem Leerzeichen enden."},
    {"es",
     "Un nombre de carpeta de la ruta termina en un espacio, que Windows no siempre conserva: elija una "
     "carpeta cuyos nombres no terminen en un espacio."},
    {"fr",
     "Un nom de dossier du chemin se termine par une espace, que Windows ne conserve pas toujours\u00A0: "
     "choisissez un dossier dont les noms ne se terminent pas par une espace."},
    {"it",
     "Un nome di cartella nel percorso termina con uno spazio, che Windows non conserva sempre: scegli una "
     "cartella i cui nomi non terminino con uno spazio."},
    {"ja",
     "パスの\u200Bフォルダー名が\u200B空白で\u200B終わっています。\u200BWindowsは\u200Bこの空白を\u200B保たな"
     "い\u200Bことが\u200Bあります。\u200B名前が\u200B空白で\u200B終わらない\u200Bフォルダーを\u200B選んでく"
     "ださい。"},
    {"ko",
     "경로의 폴더 이름이 공백으로 끝나는데, Windows는 이 공백을 항상 유지하지는 않습니다. 이름이 공백으로 "
     "끝나지 않는 폴더를 선택하세요."},
    {"nl",
     "Een mapnaam in het pad eindigt op een spatie, die Windows niet altijd behoudt: kies een map waarvan de "
     "namen niet op een spatie eindigen."},
    {"pl",
     "Nazwa folderu w ścieżce kończy się spacją, której system Windows nie zawsze zachowuje: wybierz folder, "
     "którego nazwy nie kończą się spacją."},
    {"pt_BR",
     "Um nome de pasta no caminho termina com um espaço, que o Windows nem sempre mantém: escolha uma pasta "
     "cujos nomes não terminem com um espaço."},
    {"ru",
     "Имя папки в пути заканчивается пробелом, который Windows сохраняет не всегда: выберите папку, имена в "
     "пути к которой не заканчиваются пробелом."},
    {"tr",
     "Yoldaki bir klasör adı, Windows’un her zaman korumadığı bir boşlukla bitiyor: adları boşlukla bitmeyen "
     "bir klasör seçin."},
    {"uk",
     "Назва папки в шляху закінчується пробілом, який Windows зберігає не завжди: виберіть папку, назви в "
     "шляху до якої не закінчуються пробілом."},
    {"zh_CN",
     "路径中的\u200B某个文件夹名\u200B以空格结尾，\u200B而 Windows "
     "并不总会\u200B保留这个空格：\u200B请选择\u200B名称\u200B不以空格结尾的\u200B文件夹。"},
    {"zh_TW",
     "路徑中的\u200B某個資料夾名稱\u200B以空格結尾，\u200B而 Windows "
     "不一定會\u200B保留這個空格：\u200B請選擇\u200B名稱\u200B不以空格結尾的\u200B資料夾。"},
});

// The problem lies in a folder above the chosen one, not in the chosen one itself. Whoever may
// rename such a folder can put a different one in its place, and the whole path below then leads
// to other files, whatever access the chosen folder has. That is why the text lists renaming,
// deleting and changing the access. It reports something found out; when the access could not be
// read at all, folder_problem_above_unreadable is the sentence that fits.
constexpr TranslatedText folder_problem_others_can_change = translated({
    {"en",
     "Users other than administrators can rename, delete or change the access of a folder above this one: "
     "choose a folder that only administrators can change."},
    {"be",
     "Карыстальнікі, якія не з’яўляюцца адміністратарамі, могуць перайменаваць або выдаліць папку вышэй за "
     "гэтую ці змяніць доступ да яе: выберыце папку, якую могуць змяняць толькі адміністратары."},
    {"de",
     "Andere Benutzer als Administratoren können einen übergeordneten Ordner umbenennen, löschen oder seine "
     "Zugriffsrechte ändern: Wählen Sie einen Ordner, den nur Administratoren ändern können."},
    {"es",
     "Usuarios que no son administradores pueden cambiar el nombre de una carpeta superior, eliminarla o "
     "cambiar su acceso: elija una carpeta que solo los administradores puedan cambiar."},
    {"fr",
     "Des utilisateurs autres que les administrateurs peuvent renommer ou supprimer un dossier parent, ou en "
     "modifier l’accès\u00A0: choisissez un dossier que seuls les administrateurs peuvent modifier."},
    {"it",
     "Utenti diversi dagli amministratori possono rinominare o eliminare una cartella superiore, o cambiarne "
     "l’accesso: scegli una cartella che solo gli amministratori possono modificare."},
    {"ja",
     "管理者以外の\u200Bユーザーが\u200B上位の\u200Bフォルダーの\u200B名前を\u200B変更したり、"
     "\u200B削除したり、\u200Bアクセス権を\u200B変更したり\u200Bできます。\u200B管理者だけが"
     "\u200B変更できる\u200Bフォルダーを\u200B選んでください。"},
    {"ko",
     "관리자가 아닌 사용자가 상위 폴더의 이름을 바꾸거나 삭제하거나 액세스 권한을 변경할 수 있습니다. "
     "관리자만 변경할 수 있는 폴더를 선택하세요."},
    {"nl",
     "Andere gebruikers dan beheerders kunnen een bovenliggende map hernoemen, verwijderen of de toegang "
     "ervan wijzigen: kies een map die alleen beheerders kunnen wijzigen."},
    {"pl",
     "Użytkownicy inni niż administratorzy mogą zmienić nazwę folderu nadrzędnego, usunąć go lub zmienić "
     "dostęp do niego: wybierz folder, który mogą zmieniać tylko administratorzy."},
    {"pt_BR",
     "Usuários que não são administradores podem renomear ou excluir uma pasta acima desta, ou alterar o "
     "acesso a ela: escolha uma pasta que só os administradores possam alterar."},
    {"ru",
     "Пользователи, не являющиеся администраторами, могут переименовать или удалить вышестоящую папку либо "
     "изменить доступ к ней: выберите папку, которую могут изменять только администраторы."},
    {"tr",
     "Yöneticiler dışındaki kullanıcılar üst klasörlerden birini yeniden adlandırabilir, silebilir ya da "
     "erişimini değiştirebilir: yalnızca yöneticilerin değiştirebileceği bir klasör seçin."},
    {"uk",
     "Користувачі, які не є адміністраторами, можуть перейменувати чи видалити папку вище за цю або змінити "
     "доступ до неї: виберіть папку, яку можуть змінювати лише адміністратори."},
    {"zh_CN",
     "管理员\u200B以外的\u200B用户\u200B可以\u200B重命名、\u200B删除\u200B上层文件夹\u200B或\u200B更改"
     "\u200B其访问权限：\u200B请选择\u200B只有\u200B管理员\u200B能更改的\u200B文件夹。"},
    {"zh_TW",
     "系統管理員\u200B以外的\u200B使用者\u200B可以\u200B重新命名、\u200B刪除\u200B上層資料夾\u200B或"
     "\u200B變更\u200B其存取權限：\u200B請選擇\u200B只有\u200B系統管理員\u200B能變更的\u200B資料夾。"},
});

// ---- Progress steps ----

constexpr TranslatedText step_closing_app = translated({
    {"en", "Closing Quolix RamDisk"},
    {"be", "Закрыццё Quolix RamDisk"},
    {"de", "Quolix RamDisk wird geschlossen"},
    {"es", "Cerrando Quolix RamDisk"},
    {"fr", "Fermeture de Quolix RamDisk"},
    {"it", "Chiusura di Quolix RamDisk"},
    {"ja", "Quolix RamDiskを\u200B終了しています"},
    {"ko", "Quolix RamDisk 종료 중"},
    {"nl", "Quolix RamDisk wordt gesloten"},
    {"pl", "Zamykanie Quolix RamDisk"},
    {"pt_BR", "Fechando o Quolix RamDisk"},
    {"ru", "Закрытие Quolix RamDisk"},
    {"tr", "Quolix RamDisk kapatılıyor"},
    {"uk", "Закриття Quolix RamDisk"},
    {"zh_CN", "正在\u200B关闭 Quolix RamDisk"},
    {"zh_TW", "正在\u200B關閉 Quolix RamDisk"},
});

// A step text names one piece of work, without a full stop, a "…", or a hole for a count or a file
// name. The grammar is each language's own: German, Dutch and Turkish use the passive, the Slavic
// rows a noun ("Копирование файлов"), Japanese a running form. Keep a new step in the form its
// language already has in the neighbouring steps, so that a list of them reads evenly.
constexpr TranslatedText step_copying_files = translated({
    {"en", "Copying the files"},
    {"be", "Капіраванне файлаў"},
    {"de", "Dateien werden kopiert"},
    {"es", "Copiando los archivos"},
    {"fr", "Copie des fichiers"},
    {"it", "Copia dei file"},
    {"ja", "ファイルを\u200Bコピーしています"},
    {"ko", "파일 복사 중"},
    {"nl", "Bestanden worden gekopieerd"},
    {"pl", "Kopiowanie plików"},
    {"pt_BR", "Copiando os arquivos"},
    {"ru", "Копирование файлов"},
    {"tr", "Dosyalar kopyalanıyor"},
    {"uk", "Копіювання файлів"},
    {"zh_CN", "正在\u200B复制文件"},
    {"zh_TW", "正在\u200B複製檔案"},
});

// The word for the driver is the one found in the notices too: "controlador" in Spanish, "pilote"
// in French, "stuurprogramma" in Dutch. In Turkish "sürücü" means both a driver and a drive: here
// it is the driver, while folder_problem_not_local_ntfs uses it for NTFS, network and removable
// drives. Replacing the Turkish word throughout the file would therefore change sentences that
// have nothing to do with the driver.
constexpr TranslatedText step_installing_driver = translated({
    {"en", "Installing the driver"},
    {"be", "Усталёўка драйвера"},
    {"de", "Treiber wird installiert"},
    {"es", "Instalando el controlador"},
    {"fr", "Installation du pilote"},
    {"it", "Installazione del driver"},
    {"ja", "ドライバーを\u200Bインストールしています"},
    {"ko", "드라이버 설치 중"},
    {"nl", "Stuurprogramma wordt geïnstalleerd"},
    {"pl", "Instalowanie sterownika"},
    {"pt_BR", "Instalando o driver"},
    {"ru", "Установка драйвера"},
    {"tr", "Sürücü yükleniyor"},
    {"uk", "Інсталяція драйвера"},
    {"zh_CN", "正在\u200B安装\u200B驱动程序"},
    {"zh_TW", "正在\u200B安裝\u200B驅動程式"},
});

// Belarusian and Russian are letter for letter the same here, and Ukrainian differs in its last
// letter alone; none of the three is a copy that still waits for its translation. The service
// named here is the one that start_driver_summary introduces as making the disks, and each
// language uses the same noun in both places, so that the reader can connect the step with that
// explanation.
constexpr TranslatedText step_starting_service = translated({
    {"en", "Starting the service"},
    {"be", "Запуск службы"},
    {"de", "Dienst wird gestartet"},
    {"es", "Iniciando el servicio"},
    {"fr", "Démarrage du service"},
    {"it", "Avvio del servizio"},
    {"ja", "サービスを\u200B開始しています"},
    {"ko", "서비스 시작 중"},
    {"nl", "Service wordt gestart"},
    {"pl", "Uruchamianie usługi"},
    {"pt_BR", "Iniciando o serviço"},
    {"ru", "Запуск службы"},
    {"tr", "Hizmet başlatılıyor"},
    {"uk", "Запуск служби"},
    {"zh_CN", "正在\u200B启动服务"},
    {"zh_TW", "正在\u200B啟動服務"},
});

// Japanese and both Chinese leave the product's name out: the step reads "registering with
// Windows" there.
constexpr TranslatedText step_adding_to_windows = translated(
    {
        {"en", "Adding Quolix RamDisk to Windows"},
        {"be", "Даданне Quolix RamDisk у Windows"},
        {"de", "Quolix RamDisk wird in Windows eingebunden"},
        {"es", "Añadiendo Quolix RamDisk a Windows"},
        {"fr", "Intégration de Quolix RamDisk à Windows"},
        {"it", "Integrazione di Quolix RamDisk in Windows"},
        {"ja", "Windowsに\u200B登録しています"},
        {"ko", "Windows에 Quolix RamDisk 추가 중"},
        {"nl", "Quolix RamDisk wordt aan Windows toegevoegd"},
        {"pl", "Dodawanie Quolix RamDisk do systemu Windows"},
        {"pt_BR", "Adicionando o Quolix RamDisk ao Windows"},
        {"ru", "Добавление Quolix RamDisk в Windows"},
        {"tr", "Quolix RamDisk Windows'a ekleniyor"},
        {"uk", "Додавання Quolix RamDisk до Windows"},
        {"zh_CN", "正在\u200B集成到 Windows"},
        {"zh_TW", "正在\u200B整合至 Windows"},
    },
    {.may_omit_product_name = {"ja", "zh_CN", "zh_TW"}});

// The text has no count, so it speaks of "disks" even when there is a single one; the number is
// given by the two plural notices at the end of the file. "RAM" stays in Latin letters and is tied
// to the native word by a hyphen where the spelling asks for it ("RAM-дисков", "RAM-Disks"). The
// verb should match the one in those notices, which announce that the disks will be ejected.
constexpr TranslatedText step_ejecting_disks = translated({
    {"en", "Ejecting the RAM disks"},
    {"be", "Выманне RAM-дыскаў"},
    {"de", "RAM-Disks werden ausgeworfen"},
    {"es", "Expulsando los discos RAM"},
    {"fr", "Éjection des disques RAM"},
    {"it", "Espulsione dei dischi RAM"},
    {"ja", "RAMディスクを\u200B取り出しています"},
    {"ko", "RAM 디스크 꺼내는 중"},
    {"nl", "RAM-schijven worden uitgeworpen"},
    {"pl", "Wysuwanie dysków RAM"},
    {"pt_BR", "Ejetando os discos RAM"},
    {"ru", "Извлечение RAM-дисков"},
    {"tr", "RAM diskleri çıkarılıyor"},
    {"uk", "Виймання RAM-дисків"},
    {"zh_CN", "正在\u200B弹出 RAM 磁盘"},
    {"zh_TW", "正在\u200B退出 RAM 磁碟"},
});

// The two Chinese rows show that one cannot be converted from the other character by character:
// zh_CN says "删除" and zh_TW "移除", two different words. The same goes for the app, "应用" against
// "應用程式", and for the command, "命令" against "指令", elsewhere in the file. A change in one of the
// rows needs its own wording in the other.
constexpr TranslatedText step_removing_service = translated({
    {"en", "Removing the service"},
    {"be", "Выдаленне службы"},
    {"de", "Dienst wird entfernt"},
    {"es", "Eliminando el servicio"},
    {"fr", "Suppression du service"},
    {"it", "Rimozione del servizio"},
    {"ja", "サービスを\u200B削除しています"},
    {"ko", "서비스 제거 중"},
    {"nl", "Service wordt verwijderd"},
    {"pl", "Usuwanie usługi"},
    {"pt_BR", "Removendo o serviço"},
    {"ru", "Удаление службы"},
    {"tr", "Hizmet kaldırılıyor"},
    {"uk", "Видалення служби"},
    {"zh_CN", "正在\u200B删除服务"},
    {"zh_TW", "正在\u200B移除服務"},
});

// Both Chinese rows have two break marks here, where step_removing_service and step_removing_files
// have one. The word for driver is four characters long, and with a break before it a narrow line
// can wrap between verb and noun. When a noun in a step is replaced by a longer or shorter one,
// the marks have to be looked at again; nothing in the wording shows that they are there.
constexpr TranslatedText step_removing_driver = translated({
    {"en", "Removing the driver"},
    {"be", "Выдаленне драйвера"},
    {"de", "Treiber wird entfernt"},
    {"es", "Eliminando el controlador"},
    {"fr", "Suppression du pilote"},
    {"it", "Rimozione del driver"},
    {"ja", "ドライバーを\u200B削除しています"},
    {"ko", "드라이버 제거 중"},
    {"nl", "Stuurprogramma wordt verwijderd"},
    {"pl", "Usuwanie sterownika"},
    {"pt_BR", "Removendo o driver"},
    {"ru", "Удаление драйвера"},
    {"tr", "Sürücü kaldırılıyor"},
    {"uk", "Видалення драйвера"},
    {"zh_CN", "正在\u200B删除\u200B驱动程序"},
    {"zh_TW", "正在\u200B移除\u200B驅動程式"},
});

// Means the files of the program. It says nothing about the saved copies and settings, which are a
// separate choice with its own label (delete_data_label), so it must not be reworded to sound as
// if they went too. With the data kept, done_kept_settings tells the reader that they are still
// there.
constexpr TranslatedText step_removing_files = translated({
    {"en", "Removing the files"},
    {"be", "Выдаленне файлаў"},
    {"de", "Dateien werden entfernt"},
    {"es", "Eliminando los archivos"},
    {"fr", "Suppression des fichiers"},
    {"it", "Rimozione dei file"},
    {"ja", "ファイルを\u200B削除しています"},
    {"ko", "파일 제거 중"},
    {"nl", "Bestanden worden verwijderd"},
    {"pl", "Usuwanie plików"},
    {"pt_BR", "Removendo os arquivos"},
    {"ru", "Удаление файлов"},
    {"tr", "Dosyalar kaldırılıyor"},
    {"uk", "Видалення файлів"},
    {"zh_CN", "正在\u200B删除文件"},
    {"zh_TW", "正在\u200B移除檔案"},
});

// ---- Caption buttons ----

constexpr TranslatedText caption_minimize = translated({
    {"en", "Minimize"},
    {"be", "Згарнуць"},
    {"de", "Minimieren"},
    {"es", "Minimizar"},
    {"fr", "Réduire"},
    {"it", "Riduci a icona"},
    {"ja", "最小化"},
    {"ko", "최소화"},
    {"nl", "Minimaliseren"},
    {"pl", "Minimalizuj"},
    {"pt_BR", "Minimizar"},
    {"ru", "Свернуть"},
    {"tr", "Simge durumuna küçült"},
    {"uk", "Згорнути"},
    {"zh_CN", "最小化"},
    {"zh_TW", "最小化"},
});

// The Japanese row and both Chinese rows are the same three characters, as they are in
// caption_minimize: the term is written alike in all of them. Turkish uses a phrase, "Ekranı
// kapla" (cover the screen), instead of a borrowed verb, so the length of this text varies more
// than the English word suggests.
constexpr TranslatedText caption_maximize = translated({
    {"en", "Maximize"},
    {"be", "Разгарнуць"},
    {"de", "Maximieren"},
    {"es", "Maximizar"},
    {"fr", "Agrandir"},
    {"it", "Ingrandisci"},
    {"ja", "最大化"},
    {"ko", "최대화"},
    {"nl", "Maximaliseren"},
    {"pl", "Maksymalizuj"},
    {"pt_BR", "Maximizar"},
    {"ru", "Развернуть"},
    {"tr", "Ekranı kapla"},
    {"uk", "Розгорнути"},
    {"zh_CN", "最大化"},
    {"zh_TW", "最大化"},
});

// ---- Button bar ----

constexpr TranslatedText button_options = translated({
    {"en", "Options…"},
    {"be", "Параметры…"},
    {"de", "Optionen…"},
    {"es", "Opciones…"},
    {"fr", "Options…"},
    {"it", "Opzioni…"},
    {"ja", "オプション…"},
    {"ko", "옵션…"},
    {"nl", "Opties…"},
    {"pl", "Opcje…"},
    {"pt_BR", "Opções…"},
    {"ru", "Параметры…"},
    {"tr", "Seçenekler…"},
    {"uk", "Параметри…"},
    {"zh_CN", "选项…"},
    {"zh_TW", "選項…"},
});

// By the usual convention the "…" says that something more is asked before anything happens, while
// button_remove, without it, is the action itself. Apart from that sign the two texts have the
// same words in all 16 rows, so they are changed as a pair. The ellipsis is the single character
// U+2026, not three dots; a comparison or search with "..." does not match it.
constexpr TranslatedText button_remove_ellipsis = translated({
    {"en", "Remove…"},
    {"be", "Выдаліць…"},
    {"de", "Entfernen…"},
    {"es", "Desinstalar…"},
    {"fr", "Désinstaller…"},
    {"it", "Disinstalla…"},
    {"ja", "アンインストール…"},
    {"ko", "제거…"},
    {"nl", "Verwijderen…"},
    {"pl", "Usuń…"},
    {"pt_BR", "Desinstalar…"},
    {"ru", "Удалить…"},
    {"tr", "Kaldır…"},
    {"uk", "Видалити…"},
    {"zh_CN", "卸载…"},
    {"zh_TW", "解除安裝…"},
});

// Belarusian, Russian and Ukrainian share the word "Назад". French "Précédent", Dutch "Vorige" and
// Chinese "上一步" (previous step) say "previous" and not "back": they name a step in a sequence of
// pages. They would read oddly for going back in any other sense, so look at those rows before
// using this text elsewhere.
constexpr TranslatedText button_back = translated({
    {"en", "Back"},
    {"be", "Назад"},
    {"de", "Zurück"},
    {"es", "Atrás"},
    {"fr", "Précédent"},
    {"it", "Indietro"},
    {"ja", "戻る"},
    {"ko", "뒤로"},
    {"nl", "Vorige"},
    {"pl", "Wstecz"},
    {"pt_BR", "Voltar"},
    {"ru", "Назад"},
    {"tr", "Geri"},
    {"uk", "Назад"},
    {"zh_CN", "上一步"},
    {"zh_TW", "上一步"},
});

// Turkish "İptal" begins with the dotted capital İ, a letter of its own. Changing the case of such
// a label with rules other than the Turkish ones turns it into a different letter, so the rows are
// best shown as they are written. Russian has a noun ("Отмена") where Belarusian and Ukrainian
// have a verb, each being the usual label in its language.
constexpr TranslatedText button_cancel = translated({
    {"en", "Cancel"},
    {"be", "Скасаваць"},
    {"de", "Abbrechen"},
    {"es", "Cancelar"},
    {"fr", "Annuler"},
    {"it", "Annulla"},
    {"ja", "キャンセル"},
    {"ko", "취소"},
    {"nl", "Annuleren"},
    {"pl", "Anuluj"},
    {"pt_BR", "Cancelar"},
    {"ru", "Отмена"},
    {"tr", "İptal"},
    {"uk", "Скасувати"},
    {"zh_CN", "取消"},
    {"zh_TW", "取消"},
});

// The product's name is left out, which keeps the button short next to heading_install, where it
// is spelled out. The verb has the same form as in that heading, for example Polish "Zainstaluj"
// in both. The licence sentence for an installation says that installing is what accepts the
// agreement, so a label that no longer speaks of installing would cut the tie between that
// sentence and the act.
constexpr TranslatedText button_install = translated({
    {"en", "Install"},
    {"be", "Усталяваць"},
    {"de", "Installieren"},
    {"es", "Instalar"},
    {"fr", "Installer"},
    {"it", "Installa"},
    {"ja", "インストール"},
    {"ko", "설치"},
    {"nl", "Installeren"},
    {"pl", "Zainstaluj"},
    {"pt_BR", "Instalar"},
    {"ru", "Установить"},
    {"tr", "Yükle"},
    {"uk", "Інсталювати"},
    {"zh_CN", "安装"},
    {"zh_TW", "安裝"},
});

// The Japanese row and both Chinese rows are equal: "更新" is the word in all three. The wording
// goes with license_acceptance_updating, which says that updating accepts the agreement, in the
// way that button_install goes with the sentence for an installation. If the verb changes in one
// of the two, the other should use the same one.
constexpr TranslatedText button_update = translated({
    {"en", "Update"},
    {"be", "Абнавіць"},
    {"de", "Aktualisieren"},
    {"es", "Actualizar"},
    {"fr", "Mettre à jour"},
    {"it", "Aggiorna"},
    {"ja", "更新"},
    {"ko", "업데이트"},
    {"nl", "Bijwerken"},
    {"pl", "Aktualizuj"},
    {"pt_BR", "Atualizar"},
    {"ru", "Обновить"},
    {"tr", "Güncelle"},
    {"uk", "Оновити"},
    {"zh_CN", "更新"},
    {"zh_TW", "更新"},
});

constexpr TranslatedText button_install_again = translated({
    {"en", "Install Again"},
    {"be", "Усталяваць нанова"},
    {"de", "Erneut installieren"},
    {"es", "Reinstalar"},
    {"fr", "Réinstaller"},
    {"it", "Reinstalla"},
    {"ja", "再インストール"},
    {"ko", "다시 설치"},
    {"nl", "Opnieuw installeren"},
    {"pl", "Zainstaluj ponownie"},
    {"pt_BR", "Reinstalar"},
    {"ru", "Установить заново"},
    {"tr", "Yeniden yükle"},
    {"uk", "Інсталювати знову"},
    {"zh_CN", "重新安装"},
    {"zh_TW", "重新安裝"},
});

// The action itself, in contrast to button_remove_ellipsis. The verb is the one that
// heading_remove asks about: German "entfernen" with "Entfernen", Spanish "¿Desinstalar…?" with
// "Desinstalar", Japanese "アンインストール" in both. A question answered with a different verb would make
// the reader wonder whether the button does what was asked, so keep the two in step.
constexpr TranslatedText button_remove = translated({
    {"en", "Remove"},
    {"be", "Выдаліць"},
    {"de", "Entfernen"},
    {"es", "Desinstalar"},
    {"fr", "Désinstaller"},
    {"it", "Disinstalla"},
    {"ja", "アンインストール"},
    {"ko", "제거"},
    {"nl", "Verwijderen"},
    {"pl", "Usuń"},
    {"pt_BR", "Desinstalar"},
    {"ru", "Удалить"},
    {"tr", "Kaldır"},
    {"uk", "Видалити"},
    {"zh_CN", "卸载"},
    {"zh_TW", "解除安裝"},
});

// Says that the work is finished, so it suits a page that reports success; button_close makes no
// such claim and is true after a failure as well. The grammar differs from row to row: French uses
// a verb ("Terminer"), Brazilian Portuguese a participle ("Concluído"), Russian and Ukrainian the
// same word "Готово". Both Chinese rows are equal too.
constexpr TranslatedText button_done = translated({
    {"en", "Done"},
    {"be", "Гатова"},
    {"de", "Fertig"},
    {"es", "Listo"},
    {"fr", "Terminer"},
    {"it", "Fine"},
    {"ja", "完了"},
    {"ko", "완료"},
    {"nl", "Gereed"},
    {"pl", "Gotowe"},
    {"pt_BR", "Concluído"},
    {"ru", "Готово"},
    {"tr", "Bitti"},
    {"uk", "Готово"},
    {"zh_CN", "完成"},
    {"zh_TW", "完成"},
});

// A neutral word: it promises neither success, as button_done does, nor that something is called
// off, as button_cancel does. Japanese and Korean have one word for closing a window ("閉じる", "닫기")
// and another for ending a program ("終了", "종료"). This text has the first and step_closing_app the
// second, although English says "close" for both, so the two must not share a translation.
constexpr TranslatedText button_close = translated({
    {"en", "Close"},
    {"be", "Закрыць"},
    {"de", "Schließen"},
    {"es", "Cerrar"},
    {"fr", "Fermer"},
    {"it", "Chiudi"},
    {"ja", "閉じる"},
    {"ko", "닫기"},
    {"nl", "Sluiten"},
    {"pl", "Zamknij"},
    {"pt_BR", "Fechar"},
    {"ru", "Закрыть"},
    {"tr", "Kapat"},
    {"uk", "Закрити"},
    {"zh_CN", "关闭"},
    {"zh_TW", "關閉"},
});

// ---- Start page ----

constexpr TranslatedText start_introduction = translated({
    {"en", "RAM disks are fast drives in memory, for builds, caches and temporary files."},
    {"be", "RAM-дыскі — гэта хуткія дыскі ў памяці для зборак, кэшаў і часовых файлаў."},
    {"de", "RAM-Disks sind schnelle Laufwerke im Arbeitsspeicher, für Builds, Caches und temporäre Dateien."},
    {"es",
     "Los discos RAM son unidades rápidas en memoria, para compilaciones, cachés y archivos temporales."},
    {"fr",
     "Les disques RAM sont des lecteurs rapides en mémoire, pour les compilations, les caches et les "
     "fichiers temporaires."},
    {"it", "I dischi RAM sono unità veloci in memoria, per build, cache e file temporanei."},
    {"ja",
     "RAMディスクは\u200Bメモリ上の\u200B高速な\u200Bドライブで、\u200Bビルド、\u200Bキャッシュ、\u200B一時フ"
     "ァイルに\u200B使えます。"},
    {"ko", "RAM 디스크는 메모리에 있는 빠른 드라이브로, 빌드, 캐시, 임시 파일에 사용합니다."},
    {"nl", "RAM-schijven zijn snelle stations in het geheugen, voor builds, caches en tijdelijke bestanden."},
    {"pl", "Dyski RAM to szybkie dyski w pamięci, do kompilacji, pamięci podręcznych i plików tymczasowych."},
    {"pt_BR", "Discos RAM são unidades rápidas na memória, para compilações, caches e arquivos temporários."},
    {"ru", "RAM-диски — это быстрые диски в памяти для сборок, кэшей и временных файлов."},
    {"tr", "RAM diskleri bellekteki hızlı sürücülerdir; derlemeler, önbellekler ve geçici dosyalar içindir."},
    {"uk", "RAM-диски — це швидкі диски в пам’яті для збірок, кешів і тимчасових файлів."},
    {"zh_CN",
     "RAM 磁盘是\u200B内存中的\u200B高速驱动器，\u200B适用于\u200B编译、\u200B缓存和\u200B临时文件。"},
    {"zh_TW",
     "RAM 磁碟是\u200B記憶體中的\u200B高速磁碟機，\u200B適用於\u200B建置、\u200B快取和\u200B暫存檔案。"},
});

// The hole takes the folder: with D:\Apps the English row ends "…, in D:\Apps". Most rows have it
// at the end, where a long path can wrap without pushing words apart; Japanese starts with it and
// Turkish has it before its last word. With a single hole no number is needed, unlike the Japanese
// row of version_replaces. "qramdisk" is what the user types, so it stays in small Latin letters
// in each language.
constexpr TranslatedText start_folder_summary = translated({
    {"en", "The app and the qramdisk command, in {}"},
    {"be", "Праграма і каманда qramdisk — у папцы {}"},
    {"de", "Die App und der Befehl qramdisk, in {}"},
    {"es", "La aplicación y el comando qramdisk, en {}"},
    {"fr", "L’application et la commande qramdisk, dans {}"},
    {"it", "L’app e il comando qramdisk, in {}"},
    {"ja", "{}に\u200Bアプリと\u200Bqramdiskコマンドを\u200B配置"},
    {"ko", "앱과 qramdisk 명령, 위치: {}"},
    {"nl", "De app en de opdracht qramdisk, in {}"},
    {"pl", "Aplikacja i polecenie qramdisk, w {}"},
    {"pt_BR", "O aplicativo e o comando qramdisk, em {}"},
    {"ru", "Приложение и команда qramdisk — в папке {}"},
    {"tr", "Uygulama ve qramdisk komutu, {} içinde"},
    {"uk", "Застосунок і команда qramdisk — у папці {}"},
    {"zh_CN", "应用和 qramdisk 命令，\u200B位于 {}"},
    {"zh_TW", "應用程式和 qramdisk 指令，\u200B位於 {}"},
});

// "Before anyone signs in" is a promise about the service: it can make the disks while no user's
// program is running yet, which the app could not do. The clause would become false if making the
// disks were moved into the app. This text, start_folder_summary and console_notice are summary
// lines and end without a full stop, while the notices that follow are sentences and have one.
constexpr TranslatedText start_driver_summary = translated({
    {"en", "The RAM disk driver, and the service that makes the disks, also before anyone signs in"},
    {"be", "Драйвер RAM-дыскаў і служба, якая стварае дыскі, нават да таго, як нехта ўвойдзе ў сістэму"},
    {"de", "Der RAM-Disk-Treiber und der Dienst, der die Disks erstellt, auch bevor sich jemand anmeldet"},
    {"es",
     "El controlador de discos RAM y el servicio que crea los discos, incluso antes de que alguien inicie "
     "sesión"},
    {"fr",
     "Le pilote des disques RAM et le service qui crée les disques, même avant toute ouverture de session"},
    {"it", "Il driver dei dischi RAM e il servizio che crea i dischi, anche prima che qualcuno acceda"},
    {"ja",
     "RAMディスクの\u200Bドライバーと、\u200Bサインイン前にも\u200Bディスクを\u200B作成する\u200Bサービス"},
    {"ko", "RAM 디스크 드라이버와 누군가 로그인하기 전에도 디스크를 만드는 서비스"},
    {"nl",
     "Het stuurprogramma voor RAM-schijven en de service die de schijven maakt, ook voordat iemand zich "
     "aanmeldt"},
    {"pl", "Sterownik dysków RAM i usługa, która tworzy dyski, także zanim ktokolwiek się zaloguje"},
    {"pt_BR", "O driver dos discos RAM e o serviço que cria os discos, mesmo antes de alguém entrar"},
    {"ru", "Драйвер RAM-дисков и служба, которая создаёт диски, даже до того, как кто-то войдёт в систему"},
    {"tr", "RAM diski sürücüsü ve diskleri kimse oturum açmadan önce de oluşturan hizmet"},
    {"uk", "Драйвер RAM-дисків і служба, яка створює диски, навіть до того, як хтось увійде в систему"},
    {"zh_CN",
     "RAM 磁盘\u200B驱动程序，\u200B以及\u200B在任何人\u200B登录之前\u200B也能\u200B创建磁盘的\u200B服务"},
    {"zh_TW",
     "RAM 磁碟\u200B驅動程式，\u200B以及\u200B在任何人\u200B登入之前\u200B也能\u200B建立磁碟的\u200B服務"},
});

// "New" is needed for the sentence to be true. A process gets its environment when it starts, so a
// console that is already open goes on with the PATH it had and does not find the command there.
// Without the word the reader would try it in an open window and think that the setup had failed.
// done_start_menu_note has the same limit in its second half.
constexpr TranslatedText console_notice = translated({
    {"en", "The qramdisk command works in every new console"},
    {"be", "Каманда qramdisk працуе ў кожным новым акне кансолі"},
    {"de", "Der Befehl qramdisk funktioniert in jeder neuen Konsole"},
    {"es", "El comando qramdisk funciona en todas las consolas nuevas"},
    {"fr", "La commande qramdisk fonctionne dans chaque nouvelle console"},
    {"it", "Il comando qramdisk funziona in ogni nuova console"},
    {"ja", "qramdiskコマンドは\u200Bすべての\u200B新しい\u200Bコンソールで\u200B使用できます"},
    {"ko", "qramdisk 명령이 모든 새 콘솔에서 작동합니다"},
    {"nl", "De opdracht qramdisk werkt in elk nieuw consolevenster"},
    {"pl", "Polecenie qramdisk działa w każdym nowym oknie konsoli"},
    {"pt_BR", "O comando qramdisk funciona em todos os novos consoles"},
    {"ru", "Команда qramdisk работает в каждом новом окне консоли"},
    {"tr", "qramdisk komutu her yeni konsol penceresinde çalışır"},
    {"uk", "Команда qramdisk працює в кожному новому вікні консолі"},
    {"zh_CN", "qramdisk 命令\u200B可在\u200B每个\u200B新的\u200B控制台中\u200B使用"},
    {"zh_TW", "qramdisk 指令\u200B可在\u200B每個\u200B新的\u200B主控台中\u200B使用"},
});

// Tells the reader that nothing happens to the present disks, and gives no reason.
// driver_replaced_notice has the same outcome with a reason, and update_eject_notice the opposite
// outcome, so at most one of the three can be right for one run of the setup. No number appears in
// it, and the sentence stays in the plural for a single disk as well.
constexpr TranslatedText disks_stay_notice = translated({
    {"en", "The RAM disks there now stay as they are."},
    {"be", "Цяперашнія RAM-дыскі застануцца як ёсць."},
    {"de", "Die vorhandenen RAM-Disks bleiben, wie sie sind."},
    {"es", "Los discos RAM que hay ahora se quedan como están."},
    {"fr", "Les disques RAM présents restent tels quels."},
    {"it", "I dischi RAM presenti restano come sono."},
    {"ja", "現在の\u200BRAMディスクは\u200Bそのまま\u200B残ります。"},
    {"ko", "현재 RAM 디스크는 그대로 유지됩니다."},
    {"nl", "De huidige RAM-schijven blijven zoals ze zijn."},
    {"pl", "Obecne dyski RAM pozostaną bez zmian."},
    {"pt_BR", "Os discos RAM atuais permanecem como estão."},
    {"ru", "Существующие RAM-диски останутся как есть."},
    {"tr", "Mevcut RAM diskleri olduğu gibi kalır."},
    {"uk", "Наявні RAM-диски залишаться як є."},
    {"zh_CN", "现有的 RAM 磁盘\u200B将保持不变。"},
    {"zh_TW", "現有的 RAM 磁碟\u200B將保持不變。"},
});

// Despite the name, the driver has not been replaced when this is read: the replacement comes with
// the next start of Windows, and that is the reason why the disks can stay for now. The two halves
// depend on each other, so "when Windows restarts" must not be shortened away.
// done_driver_on_restart describes the same situation after the work is done. The text does not
// say what becomes of the disks at the restart.
constexpr TranslatedText driver_replaced_notice = translated({
    {"en", "The driver is replaced when Windows restarts, so the RAM disks there now stay."},
    {"be", "Драйвер будзе заменены пры перазапуску Windows, таму цяперашнія RAM-дыскі застануцца."},
    {"de",
     "Der Treiber wird beim Neustart von Windows ersetzt, daher bleiben die vorhandenen RAM-Disks erhalten."},
    {"es",
     "El controlador se sustituirá cuando Windows se reinicie, así que los discos RAM que hay ahora se "
     "quedan."},
    {"fr", "Le pilote est remplacé au redémarrage de Windows, donc les disques RAM présents restent."},
    {"it", "Il driver viene sostituito al riavvio di Windows, quindi i dischi RAM presenti restano."},
    {"ja",
     "ドライバーは\u200BWindowsの\u200B再起動時に\u200B置き換えられるため、\u200B現在の\u200BRAMディスクは"
     "\u200Bそのまま\u200B残ります。"},
    {"ko", "드라이버는 Windows를 다시 시작할 때 교체되므로 현재 RAM 디스크는 유지됩니다."},
    {"nl",
     "Het stuurprogramma wordt vervangen wanneer Windows opnieuw opstart, dus de huidige RAM-schijven "
     "blijven."},
    {"pl",
     "Sterownik zostanie zastąpiony po ponownym uruchomieniu systemu Windows, więc obecne dyski RAM "
     "pozostaną."},
    {"pt_BR", "O driver será substituído quando o Windows reiniciar, então os discos RAM atuais permanecem."},
    {"ru", "Драйвер будет заменён при перезапуске Windows, поэтому существующие RAM-диски останутся."},
    {"tr", "Sürücü Windows yeniden başlatıldığında değiştirilir, bu yüzden mevcut RAM diskleri kalır."},
    {"uk", "Драйвер буде замінено під час перезапуску Windows, тому наявні RAM-диски залишаться."},
    {"zh_CN", "驱动程序\u200B将在 Windows 重启时\u200B替换，\u200B因此\u200B现有的 RAM 磁盘\u200B会保留。"},
    {"zh_TW",
     "驅動程式\u200B將在 Windows 重新啟動時\u200B取代，\u200B因此\u200B現有的 RAM 磁碟\u200B會保留。"},
});

// This is harsher than update_eject_notice: there the disks that keep their files save them and
// come back, here any disks are lost. The setup cannot tell whether there are any, so the sentence
// gives no number and has a condition ("any it has") instead. Both halves are needed: without the
// first the loss sounds certain, and without the second the reader would not know that anything is
// at stake.
constexpr TranslatedText other_driver_notice = translated({
    {"en",
     "The driver there now is from another version, so whether it has RAM disks is not known; any it has are "
     "lost when it is replaced."},
    {"be",
     "Цяперашні драйвер ад іншай версіі, таму невядома, ці ёсць у яго RAM-дыскі; усе, што ёсць, прападуць "
     "пры яго замене."},
    {"de",
     "Der vorhandene Treiber stammt aus einer anderen Version, daher ist nicht bekannt, ob er RAM-Disks hat; "
     "vorhandene gehen beim Ersetzen verloren."},
    {"es",
     "El controlador que hay ahora es de otra versión, así que no se sabe si tiene discos RAM; los que tenga "
     "se pierden al sustituirlo."},
    {"fr",
     "Le pilote présent provient d’une autre version, on ne sait donc pas s’il a des disques RAM\u00A0; ceux "
     "qu’il a sont perdus quand il est remplacé."},
    {"it",
     "Il driver presente è di un’altra versione, quindi non si sa se ha dischi RAM; quelli che ha vanno "
     "persi quando viene sostituito."},
    {"ja",
     "現在の\u200Bドライバーは\u200B別の\u200Bバージョンの\u200Bものなので、\u200BRAMディスクが\u200Bあるかど"
     "うかは\u200Bわかりません。\u200Bある場合、\u200Bドライバーの\u200B置き換え時に\u200B失われます。"},
    {"ko",
     "현재 드라이버는 다른 버전이므로 RAM 디스크가 있는지 알 수 없습니다. 있다면 드라이버를 교체할 때 "
     "손실됩니다."},
    {"nl",
     "Het huidige stuurprogramma is van een andere versie, dus het is niet bekend of het RAM-schijven heeft; "
     "eventuele schijven gaan verloren bij het vervangen."},
    {"pl",
     "Obecny sterownik pochodzi z innej wersji, więc nie wiadomo, czy ma dyski RAM; wszystkie, które ma, "
     "zostaną utracone po jego zastąpieniu."},
    {"pt_BR",
     "O driver atual é de outra versão, então não se sabe se ele tem discos RAM; os que tiver serão perdidos "
     "quando ele for substituído."},
    {"ru",
     "Существующий драйвер — от другой версии, поэтому неизвестно, есть ли у него RAM-диски; все, что есть, "
     "пропадут при его замене."},
    {"tr",
     "Mevcut sürücü başka bir sürüme ait, bu yüzden RAM diski olup olmadığı bilinmiyor; varsa sürücü "
     "değiştirildiğinde kaybolur."},
    {"uk",
     "Наявний драйвер — від іншої версії, тому невідомо, чи є в нього RAM-диски; усі наявні буде втрачено "
     "під час його заміни."},
    {"zh_CN",
     "现有的\u200B驱动程序\u200B来自\u200B其他版本，\u200B因此\u200B无法得知\u200B它是否有 RAM "
     "磁盘；\u200B如果有，\u200B替换时\u200B将丢失。"},
    {"zh_TW",
     "現有的\u200B驅動程式\u200B來自\u200B其他版本，\u200B因此\u200B無法得知\u200B它是否有 RAM "
     "磁碟；\u200B如果有，\u200B取代時\u200B將會遺失。"},
});

// The words of heading_license with "…" added, in all 16 rows. The LicenseNotice of the start page
// gives its link button its natural width, so the length of the label decides how wide that button
// gets: "Licentieovereenkomst…" needs far more room than the Chinese "许可协议…". Change it together
// with the heading, so that the reader arrives where the label said.
constexpr TranslatedText license_link = translated({
    {"en", "License Agreement…"},
    {"be", "Ліцэнзійнае пагадненне…"},
    {"de", "Lizenzvereinbarung…"},
    {"es", "Contrato de licencia…"},
    {"fr", "Contrat de licence…"},
    {"it", "Contratto di licenza…"},
    {"ja", "使用許諾契約…"},
    {"ko", "사용권 계약…"},
    {"nl", "Licentieovereenkomst…"},
    {"pl", "Umowa licencyjna…"},
    {"pt_BR", "Contrato de licença…"},
    {"ru", "Лицензионное соглашение…"},
    {"tr", "Lisans Sözleşmesi…"},
    {"uk", "Ліцензійна угода…"},
    {"zh_CN", "许可协议…"},
    {"zh_TW", "授權合約…"},
});

// Installing accepts the licence: the licence line must say so.
constexpr TranslatedText license_acceptance_installing = translated({
    {"en", "By installing, you accept the license agreement."},
    {"be", "Усталёўваючы праграму, вы прымаеце ліцэнзійнае пагадненне."},
    {"de", "Mit der Installation akzeptieren Sie die Lizenzvereinbarung."},
    {"es", "Al instalar, acepta el contrato de licencia."},
    {"fr", "En installant, vous acceptez le contrat de licence."},
    {"it", "Installando, accetti il contratto di licenza."},
    {"ja", "インストールすると、\u200B使用許諾契約に\u200B同意したものと\u200Bみなされます。"},
    {"ko", "설치하면 사용권 계약에 동의하는 것으로 간주됩니다."},
    {"nl", "Door te installeren gaat u akkoord met de licentieovereenkomst."},
    {"pl", "Instalując, akceptujesz umowę licencyjną."},
    {"pt_BR", "Ao instalar, você aceita o contrato de licença."},
    {"ru", "Устанавливая программу, вы принимаете лицензионное соглашение."},
    {"tr", "Yükleyerek lisans sözleşmesini kabul etmiş olursunuz."},
    {"uk", "Інсталюючи програму, ви приймаєте ліцензійну угоду."},
    {"zh_CN", "安装即表示\u200B你接受\u200B许可协议。"},
    {"zh_TW", "安裝即表示\u200B您接受\u200B授權合約。"},
});

// An update accepts the agreement in the same way as an installation, and the sentence has to say
// so: a rewrite must keep both "updating" and "accept". The form of address is part of the
// wording. German, French and Dutch address the reader formally; Italian and Polish do so
// informally here, as in the folder problems ("scegli", "wybierz"). zh_CN uses "你" and zh_TW "您".
// Keep the form that a language already has.
constexpr TranslatedText license_acceptance_updating = translated({
    {"en", "By updating, you accept the license agreement."},
    {"be", "Абнаўляючы праграму, вы прымаеце ліцэнзійнае пагадненне."},
    {"de", "Mit der Aktualisierung akzeptieren Sie die Lizenzvereinbarung."},
    {"es", "Al actualizar, acepta el contrato de licencia."},
    {"fr", "En mettant à jour, vous acceptez le contrat de licence."},
    {"it", "Aggiornando, accetti il contratto di licenza."},
    {"ja", "更新すると、\u200B使用許諾契約に\u200B同意したものと\u200Bみなされます。"},
    {"ko", "업데이트하면 사용권 계약에 동의하는 것으로 간주됩니다."},
    {"nl", "Door bij te werken gaat u akkoord met de licentieovereenkomst."},
    {"pl", "Aktualizując, akceptujesz umowę licencyjną."},
    {"pt_BR", "Ao atualizar, você aceita o contrato de licença."},
    {"ru", "Обновляя программу, вы принимаете лицензионное соглашение."},
    {"tr", "Güncelleyerek lisans sözleşmesini kabul etmiş olursunuz."},
    {"uk", "Оновлюючи програму, ви приймаєте ліцензійну угоду."},
    {"zh_CN", "更新即表示\u200B你接受\u200B许可协议。"},
    {"zh_TW", "更新即表示\u200B您接受\u200B授權合約。"},
});

// Two sentences, the reason and then the way out. Starting again is necessary: Windows settles a
// process's administrator rights when it starts, so the running installer cannot gain them
// afterwards. "Allow it to make changes" refers to the question that Windows puts at that moment,
// so the translation should resemble what Windows itself asks in that language.
constexpr TranslatedText startup_problem_not_administrator = translated({
    {"en", "The installer needs an administrator. Start it again and allow it to make changes."},
    {"be",
     "Праграме ўсталёўкі патрэбныя правы адміністратара. Запусціце яе зноў і дазвольце ёй уносіць змены."},
    {"de",
     "Das Installationsprogramm benötigt Administratorrechte. Starten Sie es erneut und erlauben Sie ihm, "
     "Änderungen vorzunehmen."},
    {"es", "El instalador necesita permisos de administrador. Vuelva a iniciarlo y permítale hacer cambios."},
    {"fr",
     "Le programme d’installation a besoin des droits d’administrateur. Relancez-le et autorisez-le à "
     "apporter des modifications."},
    {"it",
     "Il programma di installazione richiede i privilegi di amministratore. Avvialo di nuovo e consentigli "
     "di apportare modifiche."},
    {"ja",
     "インストーラーには\u200B管理者の\u200B権限が\u200B必要です。\u200Bもう一度\u200B起動し、\u200B変更を"
     "\u200B許可してください。"},
    {"ko", "설치 프로그램에는 관리자 권한이 필요합니다. 다시 시작하고 변경을 허용하세요."},
    {"nl",
     "Het installatieprogramma heeft beheerdersrechten nodig. Start het opnieuw en sta toe dat het "
     "wijzigingen aanbrengt."},
    {"pl",
     "Instalator wymaga uprawnień administratora. Uruchom go ponownie i zezwól mu na wprowadzanie zmian."},
    {"pt_BR",
     "O instalador precisa de permissões de administrador. Inicie-o novamente e permita que ele faça "
     "alterações."},
    {"ru",
     "Программе установки нужны права администратора. Запустите её снова и разрешите ей вносить изменения."},
    {"tr",
     "Yükleyicinin yönetici izniyle çalışması gerekir. Yükleyiciyi yeniden başlatın ve değişiklik yapmasına "
     "izin verin."},
    {"uk", "Інсталятору потрібні права адміністратора. Запустіть його знову й дозвольте йому вносити зміни."},
    {"zh_CN", "安装程序\u200B需要\u200B管理员权限。\u200B请重新启动它，\u200B并允许它\u200B进行更改。"},
    {"zh_TW", "安裝程式\u200B需要\u200B系統管理員權限。\u200B請重新啟動它，\u200B並允許它\u200B進行變更。"},
});

// The limits are part of the sentence and are written out in all 16 rows: version 1607 of Windows
// 10, and Windows Server 2016. If the requirement changes, each row has to be edited; the checks
// described at the top of the file do not compare these numbers, so a row left behind would still
// compile. The text tells what is needed and not which Windows was found, so it needs no hole.
constexpr TranslatedText startup_problem_old_windows = translated({
    {"en", "Quolix RamDisk needs Windows 10 version 1607 or later, or Windows Server 2016 or later."},
    {"be",
     "Для Quolix RamDisk патрэбна Windows 10 версіі 1607 або навейшая ці Windows Server 2016 або навейшы."},
    {"de", "Quolix RamDisk benötigt Windows 10 Version 1607 oder höher oder Windows Server 2016 oder höher."},
    {"es", "Quolix RamDisk necesita Windows 10 versión 1607 o posterior, o Windows Server 2016 o posterior."},
    {"fr",
     "Quolix RamDisk nécessite Windows 10 version 1607 ou ultérieure, ou Windows Server 2016 ou ultérieur."},
    {"it",
     "Quolix RamDisk richiede Windows 10 versione 1607 o successiva, oppure Windows Server 2016 o "
     "successivo."},
    {"ja",
     "Quolix RamDiskには\u200BWindows 10\u200Bバージョン1607以降、\u200Bまたは\u200BWindows Server "
     "2016以降が\u200B必要です。"},
    {"ko",
     "Quolix RamDisk를 사용하려면 Windows 10 버전 1607 이상 또는 Windows Server 2016 이상이 필요합니다."},
    {"nl", "Quolix RamDisk vereist Windows 10 versie 1607 of later, of Windows Server 2016 of later."},
    {"pl",
     "Quolix RamDisk wymaga systemu Windows 10 w wersji 1607 lub nowszej albo Windows Server 2016 lub "
     "nowszego."},
    {"pt_BR",
     "O Quolix RamDisk requer o Windows 10 versão 1607 ou posterior, ou o Windows Server 2016 ou posterior."},
    {"ru", "Для Quolix RamDisk нужна Windows 10 версии 1607 или новее либо Windows Server 2016 или новее."},
    {"tr",
     "Quolix RamDisk için Windows 10 sürüm 1607 veya üstü ya da Windows Server 2016 veya üstü gerekir."},
    {"uk",
     "Для Quolix RamDisk потрібна Windows 10 версії 1607 або новіша чи Windows Server 2016 або новіший."},
    {"zh_CN",
     "Quolix RamDisk 需要 Windows 10 版本 1607 或\u200B更高版本，\u200B或 Windows Server 2016 "
     "或\u200B更高版本。"},
    {"zh_TW",
     "Quolix RamDisk 需要 Windows 10 版本 1607 或\u200B更新版本，\u200B或 Windows Server 2016 "
     "或\u200B更新版本。"},
});

constexpr TranslatedText startup_problem_other_processor = translated({
    {"en", "Quolix RamDisk runs on 64-bit Windows, on x64 and ARM64 processors."},
    {"be", "Quolix RamDisk працуе ў 64-разраднай Windows на працэсарах x64 і ARM64."},
    {"de", "Quolix RamDisk läuft unter 64-Bit-Windows auf x64- und ARM64-Prozessoren."},
    {"es", "Quolix RamDisk funciona en Windows de 64 bits, con procesadores x64 y ARM64."},
    {"fr", "Quolix RamDisk fonctionne sous Windows 64 bits, sur les processeurs x64 et ARM64."},
    {"it", "Quolix RamDisk funziona su Windows a 64 bit, con processori x64 e ARM64."},
    {"ja",
     "Quolix "
     "RamDiskは、\u200Bx64および\u200BARM64プロセッサ搭載の\u200B64ビット版\u200BWindowsで\u200B動作します"
     "。"},
    {"ko", "Quolix RamDisk는 x64 및 ARM64 프로세서의 64비트 Windows에서 실행됩니다."},
    {"nl", "Quolix RamDisk werkt op 64-bits Windows, op x64- en ARM64-processors."},
    {"pl", "Quolix RamDisk działa w 64-bitowym systemie Windows, na procesorach x64 i ARM64."},
    {"pt_BR", "O Quolix RamDisk funciona no Windows de 64 bits, em processadores x64 e ARM64."},
    {"ru", "Quolix RamDisk работает в 64-разрядной Windows на процессорах x64 и ARM64."},
    {"tr", "Quolix RamDisk, x64 ve ARM64 işlemcilerde 64 bit Windows üzerinde çalışır."},
    {"uk", "Quolix RamDisk працює в 64-розрядній Windows на процесорах x64 і ARM64."},
    {"zh_CN", "Quolix RamDisk 可在 x64 和 ARM64 处理器的 64 位 Windows 上\u200B运行。"},
    {"zh_TW", "Quolix RamDisk 可在 x64 和 ARM64 處理器的 64 位元 Windows 上\u200B執行。"},
});

// "On this computer" matters: the installer may well carry files, just none that fit here, so a
// plain "is empty" could be wrong. The only advice is to download it again, since neither a
// restart nor administrator rights would add what is not in it. Russian and Belarusian speak of
// the "program of installation", a feminine noun, and the pronoun after "download" agrees with it.
constexpr TranslatedText startup_problem_no_payload = translated({
    {"en", "This installer carries nothing to install on this computer. Download it again."},
    {"be",
     "У гэтай праграме ўсталёўкі няма нічога, што можна ўсталяваць на гэты камп’ютар. Спампуйце яе зноў."},
    {"de",
     "Dieses Installationsprogramm enthält nichts, was sich auf diesem Computer installieren lässt. Laden "
     "Sie es erneut herunter."},
    {"es", "Este instalador no contiene nada que instalar en este equipo. Vuelva a descargarlo."},
    {"fr",
     "Ce programme d’installation ne contient rien à installer sur cet ordinateur. Téléchargez-le à "
     "nouveau."},
    {"it",
     "Questo programma di installazione non contiene nulla da installare su questo computer. Scaricalo di "
     "nuovo."},
    {"ja",
     "この\u200Bインストーラーには、\u200Bこの\u200Bコンピューターに\u200Bインストールできるものが\u200B含ま"
     "れていません。\u200Bもう一度\u200Bダウンロードしてください。"},
    {"ko", "이 설치 프로그램에는 이 컴퓨터에 설치할 항목이 없습니다. 다시 다운로드하세요."},
    {"nl", "Dit installatieprogramma bevat niets om op deze computer te installeren. Download het opnieuw."},
    {"pl", "Ten instalator nie zawiera niczego do zainstalowania na tym komputerze. Pobierz go ponownie."},
    {"pt_BR", "Este instalador não contém nada para instalar neste computador. Baixe-o novamente."},
    {"ru",
     "В этой программе установки нет ничего, что можно установить на этот компьютер. Скачайте её заново."},
    {"tr", "Bu yükleyici, bu bilgisayara yüklenecek bir şey içermiyor. Yükleyiciyi yeniden indirin."},
    {"uk", "Цей інсталятор не містить нічого, що можна інсталювати на цей комп’ютер. Завантажте його знову."},
    {"zh_CN", "此\u200B安装程序中\u200B没有\u200B可在\u200B这台计算机上\u200B安装的内容。\u200B请重新下载。"},
    {"zh_TW", "此\u200B安裝程式中\u200B沒有\u200B可在\u200B這台電腦上\u200B安裝的內容。\u200B請重新下載。"},
});

// A passing state, which the "…" at its end shows; the finished answers have a full stop. It names
// no time, while service_silent_notice says that a minute has gone by, so the length of the wait
// is written in that text and not in this one. Until the answer is there, nothing can be said
// about the disks, and the sentence claims nothing about them.
constexpr TranslatedText service_asking_notice = translated({
    {"en", "Asking the service which RAM disks there are…"},
    {"be", "Запыт у службы, якія RAM-дыскі ёсць…"},
    {"de", "Der Dienst wird gefragt, welche RAM-Disks vorhanden sind…"},
    {"es", "Preguntando al servicio qué discos RAM hay…"},
    {"fr", "Interrogation du service sur les disques RAM présents…"},
    {"it", "Richiesta al servizio dei dischi RAM presenti…"},
    {"ja", "サービスに\u200BRAMディスクを\u200B問い合わせています…"},
    {"ko", "서비스에 RAM 디스크를 확인하는 중…"},
    {"nl", "De service wordt gevraagd welke RAM-schijven er zijn…"},
    {"pl", "Pytanie usługi o obecne dyski RAM…"},
    {"pt_BR", "Perguntando ao serviço quais discos RAM existem…"},
    {"ru", "Запрос у службы, какие RAM-диски есть…"},
    {"tr", "Hizmete hangi RAM disklerinin olduğu soruluyor…"},
    {"uk", "Запит у служби, які RAM-диски є…"},
    {"zh_CN", "正在\u200B向服务\u200B查询\u200B现有的 RAM 磁盘…"},
    {"zh_TW", "正在\u200B向服務\u200B查詢\u200B現有的 RAM 磁碟…"},
});

// "Within a minute" is written out in all 16 rows here, and again in removal_service_silent_notice
// and removal_service_silent_disks_notice. If the wait were made longer or shorter, those 48 rows
// would have to follow. The reason for stopping is in the sentence: without the service's answer
// the present disks are unknown, so the reader could not be told what an installation would do to
// them. The removal has its own texts, because there the outcome can differ.
constexpr TranslatedText service_silent_notice = translated({
    {"en",
     "The service did not answer within a minute, so the RAM disks there now are not known and nothing can "
     "be installed. Restart Windows and try again."},
    {"be",
     "Служба не адказала за хвіліну, таму невядома, якія RAM-дыскі ёсць, і нічога нельга ўсталяваць. "
     "Перазапусціце Windows і паспрабуйце зноў."},
    {"de",
     "Der Dienst hat nicht innerhalb einer Minute geantwortet, daher sind die vorhandenen RAM-Disks nicht "
     "bekannt und es kann nichts installiert werden. Starten Sie Windows neu und versuchen Sie es erneut."},
    {"es",
     "El servicio no respondió en un minuto, así que no se conocen los discos RAM que hay ahora y no se "
     "puede instalar nada. Reinicie Windows y vuelva a intentarlo."},
    {"fr",
     "Le service n’a pas répondu en une minute, les disques RAM présents ne sont donc pas connus et rien ne "
     "peut être installé. Redémarrez Windows et réessayez."},
    {"it",
     "Il servizio non ha risposto entro un minuto, quindi i dischi RAM presenti non sono noti e non si può "
     "installare nulla. Riavvia Windows e riprova."},
    {"ja",
     "サービスが\u200B1分以内に\u200B応答しなかったため、\u200B現在の\u200BRAMディスクが\u200B分からず、"
     "\u200Bインストール\u200Bできません。\u200BWindowsを\u200B再起動して\u200Bもう一度\u200Bお試しください"
     "。"},
    {"ko",
     "서비스가 1분 안에 응답하지 않아 현재 RAM 디스크를 알 수 없으므로 설치할 수 없습니다. Windows를 다시 "
     "시작한 후 다시 시도하세요."},
    {"nl",
     "De service heeft niet binnen een minuut geantwoord, dus de huidige RAM-schijven zijn niet bekend en er "
     "kan niets worden geïnstalleerd. Start Windows opnieuw en probeer het nog eens."},
    {"pl",
     "Usługa nie odpowiedziała w ciągu minuty, więc obecne dyski RAM nie są znane i nie można niczego "
     "zainstalować. Uruchom ponownie system Windows i spróbuj jeszcze raz."},
    {"pt_BR",
     "O serviço não respondeu em um minuto, então os discos RAM atuais não são conhecidos e nada pode ser "
     "instalado. Reinicie o Windows e tente novamente."},
    {"ru",
     "Служба не ответила за минуту, поэтому неизвестно, какие RAM-диски есть, и ничего нельзя установить. "
     "Перезапустите Windows и попробуйте снова."},
    {"tr",
     "Hizmet bir dakika içinde yanıt vermedi; bu yüzden mevcut RAM diskleri bilinmiyor ve hiçbir şey "
     "yüklenemez. Windows'u yeniden başlatıp tekrar deneyin."},
    {"uk",
     "Служба не відповіла за хвилину, тому невідомо, які RAM-диски є, і нічого не можна інсталювати. "
     "Перезапустіть Windows і спробуйте ще раз."},
    {"zh_CN",
     "服务\u200B在一分钟内\u200B没有应答，\u200B因此\u200B不知道\u200B现有的 RAM "
     "磁盘，\u200B无法安装。\u200B请重新启动 Windows 后\u200B重试。"},
    {"zh_TW",
     "服務\u200B在一分鐘內\u200B沒有回應，\u200B因此\u200B不知道\u200B現有的 RAM "
     "磁碟，\u200B無法安裝。\u200B請重新啟動 Windows 後\u200B再試一次。"},
});

// ---- Removal confirmation page ----

constexpr TranslatedText removal_summary = translated({
    {"en", "The app, the qramdisk command, the driver and the service are removed."},
    {"be", "Праграма, каманда qramdisk, драйвер і служба будуць выдалены."},
    {"de", "Die App, der Befehl qramdisk, der Treiber und der Dienst werden entfernt."},
    {"es", "Se desinstalarán la aplicación, el comando qramdisk, el controlador y el servicio."},
    {"fr", "L’application, la commande qramdisk, le pilote et le service seront supprimés."},
    {"it", "L’app, il comando qramdisk, il driver e il servizio verranno rimossi."},
    {"ja", "アプリ、\u200Bqramdiskコマンド、\u200Bドライバー、\u200Bサービスが\u200B削除されます。"},
    {"ko", "앱, qramdisk 명령, 드라이버, 서비스가 제거됩니다."},
    {"nl", "De app, de opdracht qramdisk, het stuurprogramma en de service worden verwijderd."},
    {"pl", "Aplikacja, polecenie qramdisk, sterownik i usługa zostaną usunięte."},
    {"pt_BR", "O aplicativo, o comando qramdisk, o driver e o serviço serão removidos."},
    {"ru", "Приложение, команда qramdisk, драйвер и служба будут удалены."},
    {"tr", "Uygulama, qramdisk komutu, sürücü ve hizmet kaldırılır."},
    {"uk", "Застосунок, команду qramdisk, драйвер і службу буде видалено."},
    {"zh_CN", "应用、\u200Bqramdisk 命令、\u200B驱动程序和\u200B服务\u200B将被删除。"},
    {"zh_TW", "應用程式、\u200Bqramdisk 指令、\u200B驅動程式和\u200B服務\u200B將被移除。"},
});

// "Also" ties the label to the removal: the program goes in either case, and this adds the data.
// done_kept_settings speaks of the same "saved copies and settings" when the data stay, so both
// should use the same words in each language; otherwise the reader cannot tell that the choice was
// followed. The label has no full stop; the sentences that explain it are in delete_data_note.
constexpr TranslatedText delete_data_label = translated({
    {"en", "Also delete saved copies and settings"},
    {"be", "Таксама выдаліць захаваныя копіі і налады"},
    {"de", "Auch gespeicherte Kopien und Einstellungen löschen"},
    {"es", "Eliminar también las copias guardadas y la configuración"},
    {"fr", "Supprimer aussi les copies enregistrées et les paramètres"},
    {"it", "Elimina anche le copie salvate e le impostazioni"},
    {"ja", "保存した\u200Bコピーと\u200B設定も\u200B削除する"},
    {"ko", "저장된 사본과 설정도 삭제"},
    {"nl", "Ook opgeslagen kopieën en instellingen verwijderen"},
    {"pl", "Usuń także zapisane kopie i ustawienia"},
    {"pt_BR", "Excluir também as cópias salvas e as configurações"},
    {"ru", "Также удалить сохранённые копии и настройки"},
    {"tr", "Kaydedilen kopyaları ve ayarları da sil"},
    {"uk", "Також видалити збережені копії та налаштування"},
    {"zh_CN", "同时\u200B删除\u200B保存的副本\u200B和设置"},
    {"zh_TW", "同時\u200B刪除\u200B已儲存的複本\u200B和設定"},
});

// Spells out what delete_data_label sums up: the saved files of disks that keep them, startup
// disks, templates and settings. The list tells the reader what a deletion costs, so a further
// kind of stored data would have to be added in each row. The second sentence is about the
// opposite choice, keeping the data, and it must not sound as if something deleted could come back
// after a new installation.
constexpr TranslatedText delete_data_note = translated({
    {"en",
     "The saved files of disks that keep them, startup disks, templates and settings. Kept, they are there "
     "again if Quolix RamDisk is installed again."},
    {"be",
     "Захаваныя файлы дыскаў, якія іх захоўваюць, дыскі аўтазапуску, шаблоны і налады. Калі іх пакінуць, яны "
     "з’явяцца зноў пры паўторнай усталёўцы Quolix RamDisk."},
    {"de",
     "Die gespeicherten Dateien von Disks, die sie behalten, Startdisks, Vorlagen und Einstellungen. Bleiben "
     "sie erhalten, sind sie wieder da, wenn Quolix RamDisk erneut installiert wird."},
    {"es",
     "Los archivos guardados de los discos que los conservan, los discos de inicio, las plantillas y la "
     "configuración. Si se conservan, vuelven a estar disponibles si se reinstala Quolix RamDisk."},
    {"fr",
     "Les fichiers enregistrés des disques qui les conservent, les disques de démarrage, les modèles et les "
     "paramètres. S’ils sont conservés, ils seront de nouveau là si Quolix RamDisk est réinstallé."},
    {"it",
     "I file salvati dei dischi che li mantengono, i dischi all’avvio, i modelli e le impostazioni. Se "
     "mantenuti, saranno di nuovo disponibili reinstallando Quolix RamDisk."},
    {"ja",
     "ファイルを\u200B保持する\u200Bディスクの\u200B保存済みファイル、\u200Bスタートアップディスク、\u200Bテ"
     "ンプレート、\u200B設定です。\u200B残しておくと、\u200BQuolix "
     "RamDiskを\u200B再インストールしたときに\u200B再び\u200B使えます。"},
    {"ko",
     "파일을 유지하는 디스크의 저장된 파일, 시작 디스크, 템플릿, 설정입니다. 남겨 두면 Quolix RamDisk를 다시 "
     "설치할 때 다시 사용할 수 있습니다."},
    {"nl",
     "De opgeslagen bestanden van schijven die ze bewaren, opstartschijven, sjablonen en instellingen. Als "
     "ze bewaard blijven, zijn ze er weer als Quolix RamDisk opnieuw wordt geïnstalleerd."},
    {"pl",
     "Zapisane pliki dysków, które je zachowują, dyski startowe, szablony i ustawienia. Jeśli zostaną "
     "zachowane, będą znów dostępne po ponownej instalacji Quolix RamDisk."},
    {"pt_BR",
     "Os arquivos salvos dos discos que os mantêm, os discos de inicialização, os modelos e as "
     "configurações. Se mantidos, eles estarão disponíveis de novo se o Quolix RamDisk for instalado "
     "novamente."},
    {"ru",
     "Сохранённые файлы дисков, которые их сохраняют, диски автозапуска, шаблоны и настройки. Если их "
     "оставить, они снова появятся при повторной установке Quolix RamDisk."},
    {"tr",
     "Dosyalarını koruyan disklerin kaydedilen dosyaları, başlangıç diskleri, şablonlar ve ayarlar. "
     "Korunursa Quolix RamDisk yeniden yüklendiğinde tekrar kullanılabilir."},
    {"uk",
     "Збережені файли дисків, які їх зберігають, диски автозапуску, шаблони й налаштування. Якщо їх "
     "залишити, вони знову з’являться після повторної інсталяції Quolix RamDisk."},
    {"zh_CN",
     "保留文件的\u200B磁盘所保存的\u200B文件、\u200B启动磁盘、\u200B模板和\u200B设置。\u200B如果保留，\u200B"
     "重新安装 Quolix RamDisk 后\u200B它们会\u200B再次出现。"},
    {"zh_TW",
     "保留檔案的\u200B磁碟所儲存的\u200B檔案、\u200B啟動磁碟、\u200B範本和\u200B設定。\u200B如果保留，\u200B"
     "重新安裝 Quolix RamDisk 後\u200B它們會\u200B再次出現。"},
});

// The hole takes the names of users and stands at the start: with "User1, User2" it reads "User1,
// User2 keep folders or TEMP on RAM disks." The verb is a plural in most rows ("haben", "tienen"),
// so the sentence is made for several names. The exception in the middle is essential: a user for
// whom the app is running now gets the folders put back, the others must empty the disks
// themselves beforehand. TEMP is the name of a variable and is not translated.
constexpr TranslatedText ram_disk_folders_warning = translated({
    {"en",
     "{} keep folders or TEMP on RAM disks. Unless the app runs for them now, those are not put back and "
     "lead nowhere once the disks go. Ask them to take everything off the disks in the app first."},
    {"be",
     "{} трымаюць папкі або TEMP на RAM-дысках. Калі праграма зараз не працуе ад іх імя, гэтыя папкі не "
     "вернуцца на месца і пасля знікнення дыскаў будуць весці ў нікуды. Спачатку папрасіце іх прыбраць усё з "
     "дыскаў у праграме."},
    {"de",
     "{} haben Ordner oder TEMP auf RAM-Disks. Wenn die App jetzt nicht für sie läuft, werden diese nicht "
     "zurückverschoben und führen ins Leere, sobald die Disks weg sind. Bitten Sie sie, zuerst in der App "
     "alles von den Disks zu holen."},
    {"es",
     "{} tienen carpetas o TEMP en discos RAM. Si la aplicación no se está ejecutando ahora para ellos, esas "
     "carpetas no se restaurarán y no llevarán a ninguna parte cuando los discos desaparezcan. Pídales que "
     "antes saquen todo de los discos en la aplicación."},
    {"fr",
     "{} ont des dossiers ou TEMP sur des disques RAM. Si l’application ne s’exécute pas pour eux en ce "
     "moment, ces dossiers ne sont pas remis en place et ne mènent plus nulle part une fois les disques "
     "partis. Demandez-leur d’abord de tout retirer des disques dans l’application."},
    {"it",
     "{} hanno cartelle o TEMP su dischi RAM. Se l’app non è in esecuzione per loro adesso, queste non "
     "vengono ripristinate e non portano più da nessuna parte quando i dischi spariscono. Chiedi loro di "
     "togliere prima tutto dai dischi nell’app."},
    {"ja",
     "{}"
     "は\u200Bフォルダーまたは\u200BTEMPを\u200BRAMディスク上に\u200B置いています。\u200B今\u200Bその\u200Bユ"
     "ーザーのために\u200Bアプリが\u200B実行されていない場合、\u200Bそれらは\u200B元に\u200B戻されず、\u200B"
     "ディスクが\u200Bなくなると\u200Bどこにも\u200Bつながらなくなります。\u200B先に\u200Bアプリで\u200Bディ"
     "スクから\u200Bすべてを\u200B移動するよう\u200B依頼してください。"},
    {"ko",
     "{}의 폴더 또는 TEMP가 RAM 디스크에 있습니다. 지금 해당 사용자의 앱이 실행 중이 아니면 이 폴더는 "
     "복원되지 않으며, 디스크가 사라지면 아무 곳으로도 연결되지 않습니다. 먼저 앱에서 디스크의 모든 항목을 "
     "옮기도록 요청하세요."},
    {"nl",
     "{} hebben mappen of TEMP op RAM-schijven. Tenzij de app nu voor hen draait, worden die niet teruggezet "
     "en leiden ze nergens heen zodra de schijven weg zijn. Vraag hen eerst alles in de app van de schijven "
     "te halen."},
    {"pl",
     "{} mają foldery lub TEMP na dyskach RAM. Jeśli aplikacja nie jest teraz uruchomiona na ich kontach, "
     "nie zostaną one przeniesione z powrotem i po zniknięciu dysków będą prowadzić donikąd. Najpierw poproś "
     "ich, aby w aplikacji przenieśli wszystko z dysków."},
    {"pt_BR",
     "{} têm pastas ou TEMP em discos RAM. A menos que o aplicativo esteja em execução para eles agora, "
     "essas pastas não serão restauradas e não levarão a lugar nenhum quando os discos sumirem. Peça a eles "
     "que primeiro tirem tudo dos discos no aplicativo."},
    {"ru",
     "{} хранят папки или TEMP на RAM-дисках. Если приложение сейчас не запущено от их имени, эти папки не "
     "будут возвращены на место и после исчезновения дисков будут вести в никуда. Попросите их сначала "
     "убрать всё с дисков в приложении."},
    {"tr",
     "{} klasörlerini veya TEMP'i RAM disklerinde tutuyor. Uygulama şu anda onlar için çalışmıyorsa bu "
     "klasörler geri taşınmaz ve diskler gidince hiçbir yere çıkmaz. Onlardan önce uygulamada disklerdeki "
     "her şeyi taşımalarını isteyin."},
    {"uk",
     "{} зберігають папки або TEMP на RAM-дисках. Якщо застосунок зараз не запущено від їхнього імені, ці "
     "папки не буде повернуто на місце, і після зникнення дисків вони вестимуть у нікуди. Спершу попросіть "
     "їх прибрати все з дисків у застосунку."},
    {"zh_CN",
     "{} 将文件夹\u200B或 TEMP 放在 RAM "
     "磁盘上。\u200B除非\u200B应用现在\u200B正为他们运行，\u200B否则\u200B这些文件夹\u200B不会被移回，\u200B"
     "磁盘移除后\u200B将指向\u200B不存在的位置。\u200B请先让他们\u200B在应用中\u200B将所有内容\u200B移出磁盘"
     "。"},
    {"zh_TW",
     "{} 將資料夾\u200B或 TEMP 放在 RAM "
     "磁碟上。\u200B除非\u200B應用程式\u200B現在\u200B正為他們執行，\u200B否則\u200B這些資料夾\u200B不會被移"
     "回，\u200B磁碟移除後\u200B將指向\u200B不存在的位置。\u200B請先\u200B請他們\u200B在應用程式中\u200B將所"
     "有內容\u200B移出磁碟。"},
});

// The same silence of the service that blocks an installation does not block a removal: the
// service is stopped and the work goes on. That holds as long as no disks depend on it; for disks
// that only the service can save, the next text applies instead. It does not ask the reader to do
// anything, so it has no advice to restart, unlike service_silent_notice.
constexpr TranslatedText removal_service_silent_notice = translated({
    {"en", "The service did not answer within a minute, so it is stopped for the removal."},
    {"be", "Служба не адказала за хвіліну, таму яна будзе спынена для выдалення."},
    {"de", "Der Dienst hat nicht innerhalb einer Minute geantwortet und wird für das Entfernen beendet."},
    {"es", "El servicio no respondió en un minuto, así que se detiene para desinstalar."},
    {"fr", "Le service n’a pas répondu en une minute\u00A0: il est arrêté pour la désinstallation."},
    {"it", "Il servizio non ha risposto entro un minuto, quindi viene arrestato per la disinstallazione."},
    {"ja",
     "サービスが\u200B1分以内に\u200B応答しなかったため、\u200Bアンインストールの\u200Bために\u200B停止します"
     "。"},
    {"ko", "서비스가 1분 안에 응답하지 않아 제거를 위해 중지합니다."},
    {"nl", "De service heeft niet binnen een minuut geantwoord en wordt voor het verwijderen gestopt."},
    {"pl", "Usługa nie odpowiedziała w ciągu minuty, więc zostanie zatrzymana przed usunięciem."},
    {"pt_BR", "O serviço não respondeu em um minuto, então ele é parado para a desinstalação."},
    {"ru", "Служба не ответила за минуту, поэтому она будет остановлена для удаления."},
    {"tr", "Hizmet bir dakika içinde yanıt vermedi; kaldırma için durdurulur."},
    {"uk", "Служба не відповіла за хвилину, тому її буде зупинено для видалення."},
    {"zh_CN", "服务\u200B在一分钟内\u200B没有应答，\u200B卸载时\u200B将把它\u200B停止。"},
    {"zh_TW", "服務\u200B在一分鐘內\u200B沒有回應，\u200B解除安裝時\u200B會將它\u200B停止。"},
});

// Here the removal cannot go on. Only the service can save and eject the disks, so stopping it, as
// removal_service_silent_notice announces, would take away the one way to keep their files. The
// name differs from that one by a single word while the meaning is the reverse, so take care which
// of them is used. The Japanese row is split inside "Windows"; the two literals are joined while
// compiling, and the word is whole in the program.
constexpr TranslatedText removal_service_silent_disks_notice = translated({
    {"en",
     "The service did not answer within a minute, and the driver has RAM disks that only the service can "
     "save and eject: nothing can be removed now. Restart Windows and try again."},
    {"be",
     "Служба не адказала за хвіліну, а ў драйвера ёсць RAM-дыскі, якія можа захаваць і выняць толькі служба: "
     "зараз нічога нельга выдаліць. Перазапусціце Windows і паспрабуйце зноў."},
    {"de",
     "Der Dienst hat nicht innerhalb einer Minute geantwortet, und der Treiber hat RAM-Disks, die nur der "
     "Dienst speichern und auswerfen kann: Jetzt kann nichts entfernt werden. Starten Sie Windows neu und "
     "versuchen Sie es erneut."},
    {"es",
     "El servicio no respondió en un minuto y el controlador tiene discos RAM que solo el servicio puede "
     "guardar y expulsar: ahora no se puede desinstalar nada. Reinicie Windows y vuelva a intentarlo."},
    {"fr",
     "Le service n’a pas répondu en une minute et le pilote a des disques RAM que seul le service peut "
     "enregistrer et éjecter\u00A0: rien ne peut être désinstallé maintenant. Redémarrez Windows et "
     "réessayez."},
    {"it",
     "Il servizio non ha risposto entro un minuto e il driver ha dischi RAM che solo il servizio può salvare "
     "ed espellere: ora non si può disinstallare nulla. Riavvia Windows e riprova."},
    {"ja",
     "サービスが\u200B1分以内に\u200B応答せず、\u200Bドライバーには\u200Bサービスだけが\u200B保存・\u200B取り"
     "出しできる\u200BRAMディスクが\u200Bあるため、\u200B今は\u200Bアンインストール\u200Bできません。\u200BWi"
     "ndowsを\u200B再起動して\u200Bもう一度\u200Bお試しください。"},
    {"ko",
     "서비스가 1분 안에 응답하지 않았고 드라이버에 서비스만 저장하고 꺼낼 수 있는 RAM 디스크가 있어 지금은 "
     "제거할 수 없습니다. Windows를 다시 시작한 후 다시 시도하세요."},
    {"nl",
     "De service heeft niet binnen een minuut geantwoord en het stuurprogramma heeft RAM-schijven die alleen "
     "de service kan opslaan en uitwerpen: er kan nu niets worden verwijderd. Start Windows opnieuw en "
     "probeer het nog eens."},
    {"pl",
     "Usługa nie odpowiedziała w ciągu minuty, a sterownik ma dyski RAM, które tylko usługa może zapisać i "
     "wysunąć: teraz nie można niczego usunąć. Uruchom ponownie system Windows i spróbuj jeszcze raz."},
    {"pt_BR",
     "O serviço não respondeu em um minuto e o driver tem discos RAM que só o serviço pode salvar e ejetar: "
     "agora nada pode ser desinstalado. Reinicie o Windows e tente novamente."},
    {"ru",
     "Служба не ответила за минуту, а у драйвера есть RAM-диски, которые может сохранить и извлечь только "
     "служба: сейчас ничего нельзя удалить. Перезапустите Windows и попробуйте снова."},
    {"tr",
     "Hizmet bir dakika içinde yanıt vermedi ve sürücüde yalnızca hizmetin kaydedip çıkarabileceği RAM "
     "diskleri var: şu anda hiçbir şey kaldırılamaz. Windows'u yeniden başlatıp tekrar deneyin."},
    {"uk",
     "Служба не відповіла за хвилину, а драйвер має RAM-диски, які може зберегти й вилучити лише служба: "
     "зараз нічого не можна видалити. Перезапустіть Windows і спробуйте ще раз."},
    {"zh_CN",
     "服务\u200B在一分钟内\u200B没有应答，\u200B而驱动程序\u200B有只能由\u200B服务\u200B保存和\u200B弹出的 "
     "RAM 磁盘：\u200B现在\u200B无法卸载。\u200B请重新启动 Windows 后\u200B重试。"},
    {"zh_TW",
     "服務\u200B在一分鐘內\u200B沒有回應，\u200B而驅動程式\u200B有只能由\u200B服務\u200B儲存和\u200B退出的 "
     "RAM 磁碟：\u200B現在\u200B無法解除安裝。\u200B請重新啟動 Windows 後\u200B再試一次。"},
});

// ---- Options page ----

constexpr TranslatedText options_folder_heading = translated({
    {"en", "Folder"},
    {"be", "Папка"},
    {"de", "Ordner"},
    {"es", "Carpeta"},
    {"fr", "Dossier"},
    {"it", "Cartella"},
    {"ja", "フォルダー"},
    {"ko", "폴더"},
    {"nl", "Map"},
    {"pl", "Folder"},
    {"pt_BR", "Pasta"},
    {"ru", "Папка"},
    {"tr", "Klasör"},
    {"uk", "Папка"},
    {"zh_CN", "文件夹"},
    {"zh_TW", "資料夾"},
});

// The verb has no object, since options_folder_heading already says what is to be changed; away
// from that heading the label would not be clear. The "…" says that a choice follows and that
// pressing the button alone changes nothing. folder_dialog_title is the text that belongs to that
// choice.
constexpr TranslatedText options_change_folder = translated({
    {"en", "Change…"},
    {"be", "Змяніць…"},
    {"de", "Ändern…"},
    {"es", "Cambiar…"},
    {"fr", "Modifier…"},
    {"it", "Cambia…"},
    {"ja", "変更…"},
    {"ko", "변경…"},
    {"nl", "Wijzigen…"},
    {"pl", "Zmień…"},
    {"pt_BR", "Alterar…"},
    {"ru", "Изменить…"},
    {"tr", "Değiştir…"},
    {"uk", "Змінити…"},
    {"zh_CN", "更改…"},
    {"zh_TW", "變更…"},
});

// German "Verknüpfung" and Italian "collegamento" are the words both for a shortcut, as here, and
// for the link in folder_problem_leads_elsewhere. Dutch, Spanish, French and Russian have two
// different words. A replacement made for one of the meanings would therefore damage the other in
// some languages and go unnoticed in the rest. The heading is a plural, as it stands over more
// than one place.
constexpr TranslatedText options_shortcuts_heading = translated({
    {"en", "Shortcuts"},
    {"be", "Ярлыкі"},
    {"de", "Verknüpfungen"},
    {"es", "Accesos directos"},
    {"fr", "Raccourcis"},
    {"it", "Collegamenti"},
    {"ja", "ショートカット"},
    {"ko", "바로 가기"},
    {"nl", "Snelkoppelingen"},
    {"pl", "Skróty"},
    {"pt_BR", "Atalhos"},
    {"ru", "Ярлыки"},
    {"tr", "Kısayollar"},
    {"uk", "Ярлики"},
    {"zh_CN", "快捷方式"},
    {"zh_TW", "捷徑"},
});

// Read on from the heading: "Shortcuts", "In the Start menu". Most rows keep the preposition,
// while Japanese and Korean name just the place. The name of the menu is the one Windows shows,
// quoted where the language does so: «Пуск» in Belarusian, Russian and Ukrainian, “开始” in zh_CN,
// 「開始」 in zh_TW. done_start_menu_note uses the same name, so that the reader finds the menu.
constexpr TranslatedText options_start_menu = translated({
    {"en", "In the Start menu"},
    {"be", "У меню «Пуск»"},
    {"de", "Im Startmenü"},
    {"es", "En el menú Inicio"},
    {"fr", "Dans le menu Démarrer"},
    {"it", "Nel menu Start"},
    {"ja", "スタートメニュー"},
    {"ko", "시작 메뉴"},
    {"nl", "In het menu Start"},
    {"pl", "W menu Start"},
    {"pt_BR", "No menu Iniciar"},
    {"ru", "В меню «Пуск»"},
    {"tr", "Başlat menüsünde"},
    {"uk", "У меню «Пуск»"},
    {"zh_CN", "在\u200B“开始”\u200B菜单中"},
    {"zh_TW", "在\u200B「開始」\u200B功能表中"},
});

// Has the same form as options_start_menu, so that the two read as a pair: where that row starts
// with a preposition, this one does too, and Japanese and Korean again give the bare place. Both
// Chinese rows are equal, since "在桌面上" is written alike in the two scripts. done_start_menu_note
// mentions the Start menu but not the desktop, so a shortcut made here is not confirmed by that
// sentence.
constexpr TranslatedText options_desktop = translated({
    {"en", "On the desktop"},
    {"be", "На працоўным стале"},
    {"de", "Auf dem Desktop"},
    {"es", "En el escritorio"},
    {"fr", "Sur le Bureau"},
    {"it", "Sul desktop"},
    {"ja", "デスクトップ"},
    {"ko", "바탕 화면"},
    {"nl", "Op het bureaublad"},
    {"pl", "Na pulpicie"},
    {"pt_BR", "Na área de trabalho"},
    {"ru", "На рабочем столе"},
    {"tr", "Masaüstünde"},
    {"uk", "На робочому столі"},
    {"zh_CN", "在桌面上"},
    {"zh_TW", "在桌面上"},
});

// The heading says "command line", while the sentences of the setup speak of a "console": the
// first is the subject, the second the window in which the command is typed. options_path_note
// begins with "Its folder" and means the command, a word that this heading does not supply.
// Something between the two has to name qramdisk, or the note refers to nothing.
constexpr TranslatedText options_command_line_heading = translated({
    {"en", "Command line"},
    {"be", "Камандны радок"},
    {"de", "Befehlszeile"},
    {"es", "Línea de comandos"},
    {"fr", "Ligne de commande"},
    {"it", "Riga di comando"},
    {"ja", "コマンドライン"},
    {"ko", "명령줄"},
    {"nl", "Opdrachtregel"},
    {"pl", "Wiersz polecenia"},
    {"pt_BR", "Linha de comando"},
    {"ru", "Командная строка"},
    {"tr", "Komut satırı"},
    {"uk", "Командний рядок"},
    {"zh_CN", "命令行"},
    {"zh_TW", "命令列"},
});

// "Its" points to the qramdisk command named next to it, so the note cannot stand alone. The
// pronoun follows the gender of each language's word for a command: German "Sein" for "der
// Befehl", Russian "Её" for "команда", Polish "Jego" for "polecenie". Another word for the command
// would need another pronoun. The system PATH is named on purpose to set it apart from a user's
// own PATH, as the entry there holds for all users of the computer.
constexpr TranslatedText options_path_note = translated({
    {"en", "Its folder goes in the system PATH, so it is found without its full path."},
    {"be", "Яе папка дадаецца ў сістэмную зменную PATH, таму каманда знаходзіцца без поўнага шляху."},
    {"de",
     "Sein Ordner wird in den System-PATH aufgenommen, sodass der Befehl ohne vollständigen Pfad gefunden "
     "wird."},
    {"es", "Su carpeta se añade al PATH del sistema, así que el comando se encuentra sin su ruta completa."},
    {"fr",
     "Son dossier est ajouté au PATH du système\u00A0: la commande est ainsi trouvée sans son chemin "
     "complet."},
    {"it",
     "La sua cartella viene aggiunta al PATH di sistema, così il comando viene trovato senza il percorso "
     "completo."},
    {"ja",
     "フォルダーを\u200Bシステムの\u200BPATHに\u200B追加するので、\u200Bフルパスなしで\u200B実行できます。"},
    {"ko", "폴더가 시스템 PATH에 추가되므로 전체 경로 없이 찾을 수 있습니다."},
    {"nl",
     "De map wordt aan het systeem-PATH toegevoegd, zodat de opdracht zonder volledig pad wordt gevonden."},
    {"pl",
     "Jego folder trafia do systemowej zmiennej PATH, więc polecenie jest znajdowane bez pełnej ścieżki."},
    {"pt_BR",
     "A pasta dele é adicionada ao PATH do sistema, então o comando é encontrado sem o caminho completo."},
    {"ru", "Её папка добавляется в системную переменную PATH, поэтому команда находится без полного пути."},
    {"tr", "Klasörü sistem PATH değişkenine eklenir, böylece tam yolu yazılmadan bulunur."},
    {"uk", "Її папку буде додано до системної змінної PATH, тож команду можна знайти без повного шляху."},
    {"zh_CN",
     "其文件夹\u200B会加入\u200B系统 PATH，\u200B因此\u200B无需\u200B完整路径\u200B即可\u200B找到它。"},
    {"zh_TW",
     "其資料夾\u200B會加入\u200B系統 PATH，\u200B因此\u200B不需\u200B完整路徑\u200B即可\u200B找到它。"},
});

// This is about the app; the service with its disks is described elsewhere as working even before
// anyone signs in, so leaving this off does not mean that there are no disks after a start.
// options_tray_only says what the user sees in that case. The form varies: English, German and
// Spanish use a verb, Belarusian, Russian and Ukrainian a noun ("Запуск"), which reads well as a
// heading.
constexpr TranslatedText options_start_with_windows_heading = translated({
    {"en", "Start with Windows"},
    {"be", "Запуск разам з Windows"},
    {"de", "Mit Windows starten"},
    {"es", "Iniciar con Windows"},
    {"fr", "Démarrer avec Windows"},
    {"it", "Avvia con Windows"},
    {"ja", "Windowsと\u200B同時に\u200B起動"},
    {"ko", "Windows와 함께 시작"},
    {"nl", "Starten met Windows"},
    {"pl", "Uruchamiaj z systemem Windows"},
    {"pt_BR", "Iniciar com o Windows"},
    {"ru", "Запуск вместе с Windows"},
    {"tr", "Windows ile başlat"},
    {"uk", "Запуск разом із Windows"},
    {"zh_CN", "随 Windows 启动"},
    {"zh_TW", "隨 Windows 啟動"},
});

// Has no "…", so pressing it acts at once and asks nothing more. Unlike the button_ texts it
// contains the product's name, since "Open" alone would not say what is opened on a page of the
// setup. The Japanese row has a break mark before the verb, so a label that wraps does so there.
// Turkish ties the ending 'i to the name, as in heading_install.
constexpr TranslatedText open_app = translated({
    {"en", "Open Quolix RamDisk"},
    {"be", "Адкрыць Quolix RamDisk"},
    {"de", "Quolix RamDisk öffnen"},
    {"es", "Abrir Quolix RamDisk"},
    {"fr", "Ouvrir Quolix RamDisk"},
    {"it", "Apri Quolix RamDisk"},
    {"ja", "Quolix RamDiskを\u200B開く"},
    {"ko", "Quolix RamDisk 열기"},
    {"nl", "Quolix RamDisk openen"},
    {"pl", "Otwórz Quolix RamDisk"},
    {"pt_BR", "Abrir o Quolix RamDisk"},
    {"ru", "Открыть Quolix RamDisk"},
    {"tr", "Quolix RamDisk'i aç"},
    {"uk", "Відкрити Quolix RamDisk"},
    {"zh_CN", "打开 Quolix RamDisk"},
    {"zh_TW", "開啟 Quolix RamDisk"},
});

// Explains what a start together with Windows looks like: the icon appears and the window does
// not, so that the user does not take the missing window for a failure. It is a fragment without a
// verb in many languages, yet it has a full stop, as the other notes do. Each row uses its usual
// name for the notification area; Dutch "systeemvak" and German "Infobereich" are such names and
// not free translations.
constexpr TranslatedText options_tray_only = translated({
    {"en", "Only the icon in the notification area, without the window."},
    {"be", "Толькі значок у вобласці апавяшчэнняў, без акна."},
    {"de", "Nur das Symbol im Infobereich, ohne Fenster."},
    {"es", "Solo el icono del área de notificación, sin la ventana."},
    {"fr", "Seulement l’icône dans la zone de notification, sans la fenêtre."},
    {"it", "Solo l’icona nell’area di notifica, senza la finestra."},
    {"ja", "ウィンドウを\u200B開かずに、\u200B通知領域に\u200Bアイコンだけを\u200B表示します。"},
    {"ko", "창 없이 알림 영역에 아이콘만 표시합니다."},
    {"nl", "Alleen het pictogram in het systeemvak, zonder het venster."},
    {"pl", "Tylko ikona w obszarze powiadomień, bez okna."},
    {"pt_BR", "Somente o ícone na área de notificação, sem a janela."},
    {"ru", "Только значок в области уведомлений, без окна."},
    {"tr", "Pencere olmadan, yalnızca bildirim alanındaki simge."},
    {"uk", "Лише значок в області сповіщень, без вікна."},
    {"zh_CN", "仅在\u200B通知区域\u200B显示图标，\u200B不打开窗口。"},
    {"zh_TW", "僅在\u200B通知區域\u200B顯示圖示，\u200B不開啟視窗。"},
});

// ---- Done page ----

constexpr TranslatedText done_restart = translated({
    {"en", "Restart Windows to finish."},
    {"be", "Перазапусціце Windows, каб завяршыць."},
    {"de", "Starten Sie Windows neu, um den Vorgang abzuschließen."},
    {"es", "Reinicie Windows para terminar."},
    {"fr", "Redémarrez Windows pour terminer."},
    {"it", "Riavvia Windows per completare."},
    {"ja", "完了するには\u200BWindowsを\u200B再起動してください。"},
    {"ko", "완료하려면 Windows를 다시 시작하세요."},
    {"nl", "Start Windows opnieuw op om te voltooien."},
    {"pl", "Uruchom ponownie system Windows, aby zakończyć."},
    {"pt_BR", "Reinicie o Windows para concluir."},
    {"ru", "Перезапустите Windows, чтобы завершить."},
    {"tr", "Bitirmek için Windows'u yeniden başlatın."},
    {"uk", "Перезапустіть Windows, щоб завершити."},
    {"zh_CN", "请重启 Windows 以\u200B完成操作。"},
    {"zh_TW", "請重新啟動 Windows 以\u200B完成作業。"},
});

// Two halves about two times: the new driver works after the restart, and until then the old one
// goes on with the disks as they are. It belongs with driver_replaced_notice, which announces the
// same before the work, so the two must not contradict each other. What becomes of the files on
// the disks at the restart is not said; a reader should not be led to think that they are kept.
constexpr TranslatedText done_driver_on_restart = translated({
    {"en",
     "The driver of this version is used once Windows restarts; until then the RAM disks stay as they are."},
    {"be",
     "Драйвер гэтай версіі пачне працаваць пасля перазапуску Windows; да таго часу RAM-дыскі застануцца як "
     "ёсць."},
    {"de",
     "Der Treiber dieser Version wird nach dem Neustart von Windows verwendet; bis dahin bleiben die "
     "RAM-Disks, wie sie sind."},
    {"es",
     "El controlador de esta versión se usará cuando Windows se reinicie; hasta entonces, los discos RAM se "
     "quedan como están."},
    {"fr",
     "Le pilote de cette version sera utilisé après le redémarrage de Windows\u00A0; d’ici là, les disques "
     "RAM restent tels quels."},
    {"it",
     "Il driver di questa versione verrà usato al riavvio di Windows; fino ad allora i dischi RAM restano "
     "come sono."},
    {"ja",
     "この\u200Bバージョンの\u200Bドライバーは\u200BWindowsの\u200B再起動後に\u200B使用されます。\u200Bそれま"
     "で\u200BRAMディスクは\u200Bそのまま\u200B残ります。"},
    {"ko",
     "이 버전의 드라이버는 Windows를 다시 시작하면 사용됩니다. 그때까지 RAM 디스크는 그대로 유지됩니다."},
    {"nl",
     "Het stuurprogramma van deze versie wordt gebruikt zodra Windows opnieuw is opgestart; tot dan blijven "
     "de RAM-schijven zoals ze zijn."},
    {"pl",
     "Sterownik tej wersji zacznie działać po ponownym uruchomieniu systemu Windows; do tego czasu dyski RAM "
     "pozostaną bez zmian."},
    {"pt_BR",
     "O driver desta versão será usado quando o Windows reiniciar; até lá, os discos RAM permanecem como "
     "estão."},
    {"ru",
     "Драйвер этой версии начнёт работать после перезапуска Windows; до тех пор RAM-диски останутся как "
     "есть."},
    {"tr",
     "Bu sürümün sürücüsü Windows yeniden başlatıldığında kullanılır; o zamana kadar RAM diskleri olduğu "
     "gibi kalır."},
    {"uk", "Драйвер цієї версії почне працювати після перезапуску Windows; доти RAM-диски залишаться як є."},
    {"zh_CN",
     "此版本的\u200B驱动程序\u200B将在 Windows 重启后\u200B使用；\u200B在此之前，\u200BRAM "
     "磁盘\u200B保持不变。"},
    {"zh_TW",
     "此版本的\u200B驅動程式\u200B將在 Windows 重新啟動後\u200B使用；\u200B在此之前，\u200BRAM "
     "磁碟\u200B保持不變。"},
});

// One sentence with two claims, so it is true only if the Start menu has a shortcut and the
// command's folder is in the PATH. A setup with just one of them would need a different text, as
// the sentence cannot be shown in part. "New consoles" is the same limit as in console_notice: a
// window that was open before still has the old PATH. The menu's name is written as in
// options_start_menu.
constexpr TranslatedText done_start_menu_note = translated({
    {"en", "Quolix RamDisk is in the Start menu, and the qramdisk command works in new consoles."},
    {"be", "Quolix RamDisk ёсць у меню «Пуск», а каманда qramdisk працуе ў новых вокнах кансолі."},
    {"de", "Quolix RamDisk ist im Startmenü, und der Befehl qramdisk funktioniert in neuen Konsolen."},
    {"es", "Quolix RamDisk está en el menú Inicio, y el comando qramdisk funciona en las consolas nuevas."},
    {"fr",
     "Quolix RamDisk se trouve dans le menu Démarrer, et la commande qramdisk fonctionne dans les nouvelles "
     "consoles."},
    {"it", "Quolix RamDisk è nel menu Start e il comando qramdisk funziona nelle nuove console."},
    {"ja",
     "Quolix "
     "RamDiskは\u200Bスタートメニューから\u200B起動でき、\u200Bqramdiskコマンドは\u200B新しい\u200Bコンソール"
     "で\u200B使用できます。"},
    {"ko", "Quolix RamDisk는 시작 메뉴에 있으며, qramdisk 명령은 새 콘솔에서 작동합니다."},
    {"nl", "Quolix RamDisk staat in het menu Start en de opdracht qramdisk werkt in nieuwe consolevensters."},
    {"pl", "Quolix RamDisk jest w menu Start, a polecenie qramdisk działa w nowych oknach konsoli."},
    {"pt_BR", "O Quolix RamDisk está no menu Iniciar, e o comando qramdisk funciona nos novos consoles."},
    {"ru", "Quolix RamDisk есть в меню «Пуск», а команда qramdisk работает в новых окнах консоли."},
    {"tr", "Quolix RamDisk, Başlat menüsünde; qramdisk komutu da yeni konsol pencerelerinde çalışır."},
    {"uk", "Quolix RamDisk є в меню «Пуск», а команда qramdisk працює в нових вікнах консолі."},
    {"zh_CN",
     "Quolix RamDisk 已添加到\u200B“开始”菜单，\u200Bqramdisk "
     "命令\u200B可在\u200B新的\u200B控制台中\u200B使用。"},
    {"zh_TW",
     "Quolix RamDisk 已加入\u200B「開始」功能表，\u200Bqramdisk "
     "指令\u200B可在\u200B新的\u200B主控台中\u200B使用。"},
});

// The counterpart of delete_data_label for data that were not deleted; after a deletion the
// sentence would be false. It tells the reader two things: something is still on the computer, and
// what it is good for. The promise matches the second sentence of delete_data_note, which says
// beforehand that the data are there again after a new installation, so the two should be changed
// together.
constexpr TranslatedText done_kept_settings = translated({
    {"en",
     "The saved copies and settings are kept: they are there again if Quolix RamDisk is installed again."},
    {"be", "Захаваныя копіі і налады застаюцца: яны з’явяцца зноў пры паўторнай усталёўцы Quolix RamDisk."},
    {"de",
     "Die gespeicherten Kopien und Einstellungen bleiben erhalten: sie sind wieder da, wenn Quolix RamDisk "
     "erneut installiert wird."},
    {"es",
     "Las copias guardadas y la configuración se conservan: volverán a estar disponibles si se reinstala "
     "Quolix RamDisk."},
    {"fr",
     "Les copies enregistrées et les paramètres sont conservés\u00A0: ils seront de nouveau là si Quolix "
     "RamDisk est réinstallé."},
    {"it",
     "Le copie salvate e le impostazioni vengono mantenute: saranno di nuovo disponibili se Quolix RamDisk "
     "viene reinstallato."},
    {"ja",
     "保存した\u200Bコピーと\u200B設定は\u200B残されます。\u200BQuolix "
     "RamDiskを\u200B再インストールすると\u200B再び\u200B使えます。"},
    {"ko", "저장된 사본과 설정은 유지됩니다. Quolix RamDisk를 다시 설치하면 다시 사용할 수 있습니다."},
    {"nl",
     "De opgeslagen kopieën en instellingen blijven bewaard: ze zijn er weer als Quolix RamDisk opnieuw "
     "wordt geïnstalleerd."},
    {"pl",
     "Zapisane kopie i ustawienia zostały zachowane: będą znów dostępne po ponownej instalacji Quolix "
     "RamDisk."},
    {"pt_BR",
     "As cópias salvas e as configurações foram mantidas: elas estarão disponíveis de novo se o Quolix "
     "RamDisk for instalado novamente."},
    {"ru",
     "Сохранённые копии и настройки остаются: они снова появятся при повторной установке Quolix RamDisk."},
    {"tr",
     "Kaydedilen kopyalar ve ayarlar korunur: Quolix RamDisk yeniden yüklenirse tekrar kullanılabilir."},
    {"uk",
     "Збережені копії та налаштування залишаються: вони знову з’являться після повторної інсталяції Quolix "
     "RamDisk."},
    {"zh_CN",
     "保存的\u200B副本和设置\u200B已保留：\u200B重新安装 Quolix RamDisk 后\u200B它们会\u200B再次出现。"},
    {"zh_TW",
     "已儲存的\u200B複本和設定\u200B會保留：\u200B重新安裝 Quolix RamDisk 後\u200B它們會\u200B再次出現。"},
});

// ---- Failure page ----

constexpr TranslatedText failure_undone = translated({
    {"en", "What was done is undone: everything is as it was before."},
    {"be", "Усё зробленае адменена: усё так, як было раней."},
    {"de", "Alle Änderungen wurden rückgängig gemacht: Alles ist wie zuvor."},
    {"es", "Se ha deshecho lo que se hizo: todo está como antes."},
    {"fr", "Ce qui a été fait a été annulé\u00A0: tout est comme avant."},
    {"it", "Quanto fatto è stato annullato: tutto è come prima."},
    {"ja",
     "行われた\u200B変更は\u200Bすべて\u200B元に\u200B戻されました。\u200B以前の\u200B状態のままです。"},
    {"ko", "변경한 내용은 모두 되돌렸습니다. 모든 것이 이전과 같습니다."},
    {"nl", "Wat gedaan was, is ongedaan gemaakt: alles is zoals het was."},
    {"pl", "Wprowadzone zmiany zostały cofnięte: wszystko jest tak jak przedtem."},
    {"pt_BR", "O que foi feito foi desfeito: tudo está como antes."},
    {"ru", "Всё сделанное отменено: всё как было раньше."},
    {"tr", "Yapılanlar geri alındı: her şey eskisi gibi."},
    {"uk", "Усе зроблене скасовано: усе так, як було раніше."},
    {"zh_CN", "已撤销\u200B所做的更改：\u200B一切都已\u200B恢复原状。"},
    {"zh_TW", "已復原\u200B所做的變更：\u200B一切都已\u200B恢復原狀。"},
});

// Says "the log" without its name or path, as there is no hole for one. English has capitals here,
// like button_install_again, while the other languages write the label as a plain sentence. The
// zh_CN word is "日志" and the zh_TW word "記錄", two different terms and not two spellings of one. No
// break marks: the label is meant for one line.
constexpr TranslatedText failure_show_log = translated({
    {"en", "Show the Log"},
    {"be", "Паказаць журнал"},
    {"de", "Protokoll anzeigen"},
    {"es", "Mostrar el registro"},
    {"fr", "Afficher le journal"},
    {"it", "Mostra il log"},
    {"ja", "ログを表示"},
    {"ko", "로그 보기"},
    {"nl", "Logboek weergeven"},
    {"pl", "Pokaż dziennik"},
    {"pt_BR", "Mostrar o log"},
    {"ru", "Показать журнал"},
    {"tr", "Günlüğü göster"},
    {"uk", "Показати журнал"},
    {"zh_CN", "显示日志"},
    {"zh_TW", "顯示記錄"},
});

// ---- Choosers ----

constexpr TranslatedText appearance_heading = translated({
    {"en", "Appearance"},
    {"be", "Выгляд"},
    {"de", "Darstellung"},
    {"es", "Apariencia"},
    {"fr", "Apparence"},
    {"it", "Aspetto"},
    {"ja", "外観"},
    {"ko", "모양"},
    {"nl", "Weergave"},
    {"pl", "Wygląd"},
    {"pt_BR", "Aparência"},
    {"ru", "Оформление"},
    {"tr", "Görünüm"},
    {"uk", "Вигляд"},
    {"zh_CN", "外观"},
    {"zh_TW", "外觀"},
});

// The choice that follows the setting of Windows, so it names no colour, and what the user sees
// can change later without a new choice. appearance_light and appearance_dark are fixed. Japanese
// and Korean say it with a verb ("match Windows", "use the Windows setting"), since a literal
// "like Windows" could be taken for a design that merely resembles Windows.
constexpr TranslatedText appearance_system = translated({
    {"en", "Like Windows"},
    {"be", "Як у Windows"},
    {"de", "Wie Windows"},
    {"es", "Como Windows"},
    {"fr", "Comme Windows"},
    {"it", "Come Windows"},
    {"ja", "Windowsに合わせる"},
    {"ko", "Windows 설정 사용"},
    {"nl", "Zoals Windows"},
    {"pl", "Jak Windows"},
    {"pt_BR", "Como o Windows"},
    {"ru", "Как в Windows"},
    {"tr", "Windows gibi"},
    {"uk", "Як у Windows"},
    {"zh_CN", "跟随 Windows"},
    {"zh_TW", "跟隨 Windows"},
});

// In the Slavic rows the adjective agrees with the noun of appearance_heading: Russian "Светлое"
// is neuter for "Оформление", while Belarusian "Светлы", Ukrainian "Світлий" and Polish "Jasny"
// are masculine for "Выгляд", "Вигляд" and "Wygląd". If the heading gets a noun of another gender,
// this text and appearance_dark must follow in that language.
constexpr TranslatedText appearance_light = translated({
    {"en", "Light"},
    {"be", "Светлы"},
    {"de", "Hell"},
    {"es", "Claro"},
    {"fr", "Clair"},
    {"it", "Chiaro"},
    {"ja", "ライト"},
    {"ko", "밝게"},
    {"nl", "Licht"},
    {"pl", "Jasny"},
    {"pt_BR", "Claro"},
    {"ru", "Светлое"},
    {"tr", "Açık"},
    {"uk", "Світлий"},
    {"zh_CN", "浅色"},
    {"zh_TW", "淺色"},
});

// The agreement with the heading described at appearance_light holds here too. Russian writes
// "Тёмное" with the two dots, as the file does throughout ("удалён", "Идёт"), so a correction that
// turns "ё" into "е" in one row would make the spelling uneven. Both Chinese rows are "深色",
// written alike in the two scripts, whereas the characters for the light choice differ.
constexpr TranslatedText appearance_dark = translated({
    {"en", "Dark"},
    {"be", "Цёмны"},
    {"de", "Dunkel"},
    {"es", "Oscuro"},
    {"fr", "Sombre"},
    {"it", "Scuro"},
    {"ja", "ダーク"},
    {"ko", "어둡게"},
    {"nl", "Donker"},
    {"pl", "Ciemny"},
    {"pt_BR", "Escuro"},
    {"ru", "Тёмное"},
    {"tr", "Koyu"},
    {"uk", "Темний"},
    {"zh_CN", "深色"},
    {"zh_TW", "深色"},
});

// Names a range of people and not what applies to them, so the text needs a heading or label
// beside it that says so. The same goes for scope_only_me, and the two are read as alternatives.
// Japanese, Korean and Chinese leave out the "for"; in the others the preposition belongs to the
// row, so no code should put one in front.
constexpr TranslatedText scope_all_users = translated({
    {"en", "For all users"},
    {"be", "Для ўсіх карыстальнікаў"},
    {"de", "Für alle Benutzer"},
    {"es", "Para todos los usuarios"},
    {"fr", "Pour tous les utilisateurs"},
    {"it", "Per tutti gli utenti"},
    {"ja", "すべてのユーザー"},
    {"ko", "모든 사용자"},
    {"nl", "Voor alle gebruikers"},
    {"pl", "Dla wszystkich użytkowników"},
    {"pt_BR", "Para todos os usuários"},
    {"ru", "Для всех пользователей"},
    {"tr", "Tüm kullanıcılar için"},
    {"uk", "Для всіх користувачів"},
    {"zh_CN", "所有用户"},
    {"zh_TW", "所有使用者"},
});

// Speaks in the first person, as the user would: it is a choice, and the user is the one who says
// "me". The notices, on the other hand, address the user as "you". A translation that mixes the
// two, such as "only for you", would no longer fit beside scope_all_users. What the choice is
// about is not in the text, just as there.
constexpr TranslatedText scope_only_me = translated({
    {"en", "Only for me"},
    {"be", "Толькі для мяне"},
    {"de", "Nur für mich"},
    {"es", "Solo para mí"},
    {"fr", "Pour moi uniquement"},
    {"it", "Solo per me"},
    {"ja", "自分のみ"},
    {"ko", "나만"},
    {"nl", "Alleen voor mij"},
    {"pl", "Tylko dla mnie"},
    {"pt_BR", "Somente para mim"},
    {"ru", "Только для меня"},
    {"tr", "Yalnızca benim için"},
    {"uk", "Лише для мене"},
    {"zh_CN", "仅限我自己"},
    {"zh_TW", "僅限我自己"},
});

// Different from folder_problem_others_can_change: there it is known that others can change a
// folder above, here the access could not be read, so it is not known either way. The unknown case
// counts as a problem and is not passed over, since a folder that others could change might be
// behind it. The advice follows from that: not a folder with other access, but one whose folders
// above can be read. It is the last single text and so also the last row of ALL_TEXTS.
constexpr TranslatedText folder_problem_above_unreadable = translated({
    {"en",
     "A folder above this one cannot be read to tell who else may change it: choose a folder whose folders "
     "above can be read."},
    {"be",
     "Немагчыма прачытаць папку вышэй за гэтую, каб даведацца, хто яшчэ можа яе змяніць: выберыце папку, "
     "папкі вышэй за якую можна прачытаць."},
    {"de",
     "Ein übergeordneter Ordner kann nicht gelesen werden, um festzustellen, wer ihn sonst noch ändern kann: "
     "Wählen Sie einen Ordner, dessen übergeordnete Ordner lesbar sind."},
    {"es",
     "No se puede leer una carpeta superior para saber quién más puede cambiarla: elija una carpeta cuyas "
     "carpetas superiores se puedan leer."},
    {"fr",
     "Un dossier parent ne peut pas être lu pour savoir qui d’autre peut le modifier\u00A0: choisissez un "
     "dossier dont les dossiers parents peuvent être lus."},
    {"it",
     "Non è possibile leggere una cartella superiore per sapere chi altro può modificarla: scegli una "
     "cartella le cui cartelle superiori si possano leggere."},
    {"ja",
     "上位の\u200Bフォルダーを\u200B読み取れないため、\u200Bほかに\u200B誰が\u200B変更できるかを"
     "\u200B確認できません。\u200B上位の\u200Bフォルダーを\u200B読み取れる\u200Bフォルダーを"
     "\u200B選んでください。"},
    {"ko",
     "상위 폴더를 읽을 수 없어 다른 누가 변경할 수 있는지 알 수 없습니다. 상위 폴더를 읽을 수 있는 폴더를 "
     "선택하세요."},
    {"nl",
     "Een bovenliggende map kan niet worden gelezen om te zien wie deze nog meer kan wijzigen: kies een map "
     "waarvan de bovenliggende mappen kunnen worden gelezen."},
    {"pl",
     "Nie można odczytać folderu nadrzędnego, aby ustalić, kto jeszcze może go zmienić: wybierz folder, "
     "którego foldery nadrzędne można odczytać."},
    {"pt_BR",
     "Não é possível ler uma pasta acima desta para saber quem mais pode alterá-la: escolha uma pasta cujas "
     "pastas acima possam ser lidas."},
    {"ru",
     "Не удаётся прочитать папку выше этой, чтобы узнать, кто ещё может её изменить: выберите папку, папки "
     "выше которой можно прочитать."},
    {"tr",
     "Bunun üstündeki bir klasör, başka kimin değiştirebileceğini anlamak için okunamıyor: üst klasörleri "
     "okunabilen bir klasör seçin."},
    {"uk",
     "Не вдається прочитати папку вище за цю, щоб дізнатися, хто ще може її змінити: виберіть папку, папки "
     "вище за яку можна прочитати."},
    {"zh_CN",
     "无法读取\u200B上层的\u200B某个文件夹，\u200B因此\u200B无法得知\u200B还有谁\u200B可以更改它："
     "\u200B请选择\u200B上层文件夹\u200B均可读取的\u200B文件夹。"},
    {"zh_TW",
     "無法讀取\u200B上層的\u200B某個資料夾，\u200B因此\u200B無法得知\u200B還有誰\u200B可以變更它："
     "\u200B請選擇\u200B上層資料夾\u200B均可讀取的\u200B資料夾。"},
});

// ---- Plural texts ----

constexpr PluralText update_eject_notice = plural({
    {"en",
     "The driver is replaced, so the RAM disk there now is ejected. If it keeps its files, it saves them and "
     "comes back; otherwise its files are lost.",
     "The driver is replaced, so the {n} RAM disks there now are ejected. Those that keep their files save "
     "them and come back; the files on the others are lost."},
    {"be",
     "Драйвер будзе заменены, таму {n} RAM-дыск будзе выняты. Тыя, што захоўваюць файлы, захаваюць іх і "
     "вернуцца; файлы на астатніх прападуць.",
     "Драйвер будзе заменены, таму {n} RAM-дыскі будуць выняты. Тыя, што захоўваюць файлы, захаваюць іх і "
     "вернуцца; файлы на астатніх прападуць.",
     "Драйвер будзе заменены, таму {n} RAM-дыскаў будуць выняты. Тыя, што захоўваюць файлы, захаваюць іх і "
     "вернуцца; файлы на астатніх прападуць."},
    {"de",
     "Der Treiber wird ersetzt, daher wird die vorhandene RAM-Disk ausgeworfen. Wenn sie ihre Dateien "
     "behält, speichert sie sie und kehrt zurück; andernfalls gehen ihre Dateien verloren.",
     "Der Treiber wird ersetzt, daher werden die {n} vorhandenen RAM-Disks ausgeworfen. Disks, die ihre "
     "Dateien behalten, speichern sie und kehren zurück; die Dateien auf den anderen gehen verloren."},
    {"es",
     "El controlador se sustituye, así que el disco RAM que hay ahora se expulsará. Si conserva sus "
     "archivos, los guarda y vuelve; si no, sus archivos se pierden.",
     "El controlador se sustituye, así que los {n} discos RAM que hay ahora se expulsarán. Los que conservan "
     "sus archivos los guardan y vuelven; los archivos de los demás se pierden."},
    {"fr",
     "Le pilote est remplacé et {n}\u00A0disque RAM est présent\u00A0: il sera éjecté. S’il conserve ses "
     "fichiers, il les enregistre et revient\u00A0; sinon, ses fichiers sont perdus.",
     "Le pilote est remplacé et {n}\u00A0disques RAM sont présents\u00A0: ils seront éjectés. Ceux qui "
     "conservent leurs fichiers les enregistrent et reviennent\u00A0; les fichiers des autres sont perdus."},
    {"it",
     "Il driver viene sostituito e c’è {n} disco RAM: verrà espulso. Se mantiene i suoi file, li salva e "
     "torna; altrimenti i suoi file vanno persi.",
     "Il driver viene sostituito e ci sono {n} dischi RAM: verranno espulsi. Quelli che mantengono i loro "
     "file li salvano e tornano; i file sugli altri vanno persi."},
    {"ja",
     "ドライバーが\u200B置き換えられるため、\u200B現在の\u200B{n}"
     "個の\u200BRAMディスクは\u200B取り出されます。\u200Bファイルを\u200B保持する\u200Bディスクは\u200Bファイ"
     "ルを\u200B保存してから\u200B再び\u200B作成され、\u200Bそれ以外の\u200Bディスク上の\u200Bファイルは"
     "\u200B失われます。"},
    {"ko",
     "드라이버가 교체되므로 현재 RAM 디스크 {n}개를 꺼냅니다. 파일을 유지하는 디스크는 파일을 저장한 후 다시 "
     "생성되며, 나머지 디스크의 파일은 손실됩니다."},
    {"nl",
     "Het stuurprogramma wordt vervangen, dus de huidige RAM-schijf wordt uitgeworpen. Als de schijf haar "
     "bestanden bewaart, worden ze opgeslagen en komt de schijf terug; anders gaan de bestanden verloren.",
     "Het stuurprogramma wordt vervangen, dus de {n} huidige RAM-schijven worden uitgeworpen. Schijven die "
     "hun bestanden bewaren, slaan ze op en komen terug; de bestanden op de andere gaan verloren."},
    {"pl",
     "Sterownik zostanie zastąpiony, więc obecny dysk RAM zostanie wysunięty. Jeśli zachowuje pliki, zapisze "
     "je i wróci; w przeciwnym razie jego pliki zostaną utracone.",
     "Sterownik zostanie zastąpiony, więc {n} obecne dyski RAM zostaną wysunięte. Te, które zachowują pliki, "
     "zapiszą je i wrócą; pliki na pozostałych zostaną utracone.",
     "Sterownik zostanie zastąpiony, więc {n} obecnych dysków RAM zostanie wysuniętych. Te, które zachowują "
     "pliki, zapiszą je i wrócą; pliki na pozostałych zostaną utracone."},
    {"pt_BR",
     "O driver será substituído, então o disco RAM atual será ejetado. Se ele mantiver os arquivos, ele os "
     "salva e volta; caso contrário, os arquivos serão perdidos.",
     "O driver será substituído, então os {n} discos RAM atuais serão ejetados. Os que mantêm os arquivos os "
     "salvam e voltam; os arquivos dos demais serão perdidos."},
    {"ru",
     "Драйвер будет заменён, поэтому {n} RAM-диск будет извлечён. Те, что сохраняют файлы, сохранят их и "
     "вернутся; файлы на остальных пропадут.",
     "Драйвер будет заменён, поэтому {n} RAM-диска будут извлечены. Те, что сохраняют файлы, сохранят их и "
     "вернутся; файлы на остальных пропадут.",
     "Драйвер будет заменён, поэтому {n} RAM-дисков будут извлечены. Те, что сохраняют файлы, сохранят их и "
     "вернутся; файлы на остальных пропадут."},
    {"tr",
     "Sürücü değiştirilir, bu yüzden mevcut RAM diski çıkarılır. Dosyalarını koruyorsa onları kaydeder ve "
     "geri gelir; korumuyorsa dosyaları kaybolur.",
     "Sürücü değiştirilir, bu yüzden mevcut {n} RAM diski çıkarılır. Dosyalarını koruyanlar onları kaydeder "
     "ve geri gelir; diğerlerindeki dosyalar kaybolur."},
    {"uk",
     "Драйвер буде замінено, тому {n} RAM-диск буде вийнято. Ті, що зберігають файли, збережуть їх і "
     "повернуться; файли на інших буде втрачено.",
     "Драйвер буде замінено, тому {n} RAM-диски буде вийнято. Ті, що зберігають файли, збережуть їх і "
     "повернуться; файли на інших буде втрачено.",
     "Драйвер буде замінено, тому {n} RAM-дисків буде вийнято. Ті, що зберігають файли, збережуть їх і "
     "повернуться; файли на інших буде втрачено."},
    {"zh_CN",
     "驱动程序\u200B将被替换，\u200B因此\u200B现有的 {n} 个 RAM "
     "磁盘\u200B将被弹出。\u200B保留文件的\u200B磁盘\u200B会先保存文件，\u200B之后恢复；\u200B其他磁盘上的"
     "\u200B文件\u200B将丢失。"},
    {"zh_TW",
     "驅動程式\u200B將被取代，\u200B因此\u200B現有的 {n} 個 RAM "
     "磁碟\u200B會被退出。\u200B保留檔案的\u200B磁碟\u200B會先儲存檔案，\u200B之後恢復；\u200B其他磁碟上的"
     "\u200B檔案\u200B將會遺失。"},
});

constexpr PluralText removal_eject_notice = plural({
    {"en",
     "The RAM disk there now is ejected. If it keeps its files, it saves them first; otherwise its files are "
     "lost.",
     "The {n} RAM disks there now are ejected. Those that keep their files save them first; the files on the "
     "others are lost."},
    {"be",
     "{n} RAM-дыск будзе выняты. Тыя, што захоўваюць файлы, спачатку захаваюць іх; файлы на астатніх "
     "прападуць.",
     "{n} RAM-дыскі будуць выняты. Тыя, што захоўваюць файлы, спачатку захаваюць іх; файлы на астатніх "
     "прападуць.",
     "{n} RAM-дыскаў будуць выняты. Тыя, што захоўваюць файлы, спачатку захаваюць іх; файлы на астатніх "
     "прападуць."},
    {"de",
     "Die vorhandene RAM-Disk wird ausgeworfen. Wenn sie ihre Dateien behält, speichert sie sie vorher; "
     "andernfalls gehen ihre Dateien verloren.",
     "Die {n} vorhandenen RAM-Disks werden ausgeworfen. Disks, die ihre Dateien behalten, speichern sie "
     "vorher; die Dateien auf den anderen gehen verloren."},
    {"es",
     "El disco RAM que hay ahora se expulsará. Si conserva sus archivos, antes los guarda; si no, sus "
     "archivos se pierden.",
     "Los {n} discos RAM que hay ahora se expulsarán. Los que conservan sus archivos antes los guardan; los "
     "archivos de los demás se pierden."},
    {"fr",
     "{n}\u00A0disque RAM est présent\u00A0: il sera éjecté. S’il conserve ses fichiers, il les enregistre "
     "d’abord\u00A0; sinon, ses fichiers sont perdus.",
     "{n}\u00A0disques RAM sont présents\u00A0: ils seront éjectés. Ceux qui conservent leurs fichiers les "
     "enregistrent d’abord\u00A0; les fichiers des autres sont perdus."},
    {"it",
     "C’è {n} disco RAM: verrà espulso. Se mantiene i suoi file, prima li salva; altrimenti i suoi file "
     "vanno persi.",
     "Ci sono {n} dischi RAM: verranno espulsi. Quelli che mantengono i loro file prima li salvano; i file "
     "sugli altri vanno persi."},
    {"ja",
     "現在の\u200B{n}"
     "個の\u200BRAMディスクは\u200B取り出されます。\u200Bファイルを\u200B保持する\u200Bディスクは\u200B先に"
     "\u200Bファイルを\u200B保存し、\u200Bそれ以外の\u200Bディスク上の\u200Bファイルは\u200B失われます。"},
    {"ko",
     "현재 RAM 디스크 {n}개를 꺼냅니다. 파일을 유지하는 디스크는 먼저 파일을 저장하며, 나머지 디스크의 "
     "파일은 손실됩니다."},
    {"nl",
     "De huidige RAM-schijf wordt uitgeworpen. Als de schijf haar bestanden bewaart, worden ze eerst "
     "opgeslagen; anders gaan de bestanden verloren.",
     "De {n} huidige RAM-schijven worden uitgeworpen. Schijven die hun bestanden bewaren, slaan ze eerst op; "
     "de bestanden op de andere gaan verloren."},
    {"pl",
     "Obecny dysk RAM zostanie wysunięty. Jeśli zachowuje pliki, najpierw je zapisze; w przeciwnym razie "
     "jego pliki zostaną utracone.",
     "{n} obecne dyski RAM zostaną wysunięte. Te, które zachowują pliki, najpierw je zapiszą; pliki na "
     "pozostałych zostaną utracone.",
     "{n} obecnych dysków RAM zostanie wysuniętych. Te, które zachowują pliki, najpierw je zapiszą; pliki na "
     "pozostałych zostaną utracone."},
    {"pt_BR",
     "O disco RAM atual será ejetado. Se ele mantiver os arquivos, ele os salva antes; caso contrário, os "
     "arquivos serão perdidos.",
     "Os {n} discos RAM atuais serão ejetados. Os que mantêm os arquivos os salvam antes; os arquivos dos "
     "demais serão perdidos."},
    {"ru",
     "{n} RAM-диск будет извлечён. Те, что сохраняют файлы, сначала сохранят их; файлы на остальных "
     "пропадут.",
     "{n} RAM-диска будут извлечены. Те, что сохраняют файлы, сначала сохранят их; файлы на остальных "
     "пропадут.",
     "{n} RAM-дисков будут извлечены. Те, что сохраняют файлы, сначала сохранят их; файлы на остальных "
     "пропадут."},
    {"tr",
     "Mevcut RAM diski çıkarılır. Dosyalarını koruyorsa önce onları kaydeder; korumuyorsa dosyaları "
     "kaybolur.",
     "Mevcut {n} RAM diski çıkarılır. Dosyalarını koruyanlar önce onları kaydeder; diğerlerindeki dosyalar "
     "kaybolur."},
    {"uk",
     "{n} RAM-диск буде вийнято. Ті, що зберігають файли, спершу збережуть їх; файли на інших буде втрачено.",
     "{n} RAM-диски буде вийнято. Ті, що зберігають файли, спершу збережуть їх; файли на інших буде "
     "втрачено.",
     "{n} RAM-дисків буде вийнято. Ті, що зберігають файли, спершу збережуть їх; файли на інших буде "
     "втрачено."},
    {"zh_CN",
     "现有的 {n} 个 RAM "
     "磁盘\u200B将被弹出。\u200B保留文件的\u200B磁盘\u200B会先保存文件；\u200B其他磁盘上的\u200B文件\u200B将"
     "丢失。"},
    {"zh_TW",
     "現有的 {n} 個 RAM "
     "磁碟\u200B會被退出。\u200B保留檔案的\u200B磁碟\u200B會先儲存檔案；\u200B其他磁碟上的\u200B檔案\u200B將"
     "會遺失。"},
});

// ---- Registry of the texts ----

namespace {

// One row per single text: its identifier as a string, and the address of the text. The rows point
// to the texts above and copy nothing, so a corrected translation is seen through the list at
// once. The string is typed by hand and not derived from the identifier, so a renamed text needs
// both changed. The rows have the order of the definitions above, which makes a missing one easier
// to spot.
constexpr NamedText ALL_TEXTS[] = {
    {"window_title_setup", &window_title_setup},
    {"window_title_uninstall", &window_title_uninstall},
    {"heading_install", &heading_install},
    {"heading_update", &heading_update},
    {"heading_install_again", &heading_install_again},
    {"heading_remove", &heading_remove},
    {"heading_options", &heading_options},
    {"heading_license", &heading_license},
    {"heading_installing", &heading_installing},
    {"heading_updating", &heading_updating},
    {"heading_removing", &heading_removing},
    {"heading_installed", &heading_installed},
    {"heading_updated", &heading_updated},
    {"heading_removed", &heading_removed},
    {"heading_not_installed", &heading_not_installed},
    {"heading_not_removed_completely", &heading_not_removed_completely},
    {"version_line", &version_line},
    {"version_replaces", &version_replaces},
    {"folder_dialog_title", &folder_dialog_title},
    {"folder_problem_not_local_ntfs", &folder_problem_not_local_ntfs},
    {"folder_problem_not_empty", &folder_problem_not_empty},
    {"folder_problem_leads_elsewhere", &folder_problem_leads_elsewhere},
    {"folder_problem_semicolon", &folder_problem_semicolon},
    {"folder_problem_service_data", &folder_problem_service_data},
    {"folder_problem_percent", &folder_problem_percent},
    {"folder_problem_too_long", &folder_problem_too_long},
    {"folder_problem_ends_in_space", &folder_problem_ends_in_space},
    {"folder_problem_others_can_change", &folder_problem_others_can_change},
    {"step_closing_app", &step_closing_app},
    {"step_copying_files", &step_copying_files},
    {"step_installing_driver", &step_installing_driver},
    {"step_starting_service", &step_starting_service},
    {"step_adding_to_windows", &step_adding_to_windows},
    {"step_ejecting_disks", &step_ejecting_disks},
    {"step_removing_service", &step_removing_service},
    {"step_removing_driver", &step_removing_driver},
    {"step_removing_files", &step_removing_files},
    {"caption_minimize", &caption_minimize},
    {"caption_maximize", &caption_maximize},
    {"button_options", &button_options},
    {"button_remove_ellipsis", &button_remove_ellipsis},
    {"button_back", &button_back},
    {"button_cancel", &button_cancel},
    {"button_install", &button_install},
    {"button_update", &button_update},
    {"button_install_again", &button_install_again},
    {"button_remove", &button_remove},
    {"button_done", &button_done},
    {"button_close", &button_close},
    {"start_introduction", &start_introduction},
    {"start_folder_summary", &start_folder_summary},
    {"start_driver_summary", &start_driver_summary},
    {"console_notice", &console_notice},
    {"disks_stay_notice", &disks_stay_notice},
    {"driver_replaced_notice", &driver_replaced_notice},
    {"other_driver_notice", &other_driver_notice},
    {"license_link", &license_link},
    {"license_acceptance_installing", &license_acceptance_installing},
    {"license_acceptance_updating", &license_acceptance_updating},
    {"startup_problem_not_administrator", &startup_problem_not_administrator},
    {"startup_problem_old_windows", &startup_problem_old_windows},
    {"startup_problem_other_processor", &startup_problem_other_processor},
    {"startup_problem_no_payload", &startup_problem_no_payload},
    {"service_asking_notice", &service_asking_notice},
    {"service_silent_notice", &service_silent_notice},
    {"removal_summary", &removal_summary},
    {"delete_data_label", &delete_data_label},
    {"delete_data_note", &delete_data_note},
    {"ram_disk_folders_warning", &ram_disk_folders_warning},
    {"removal_service_silent_notice", &removal_service_silent_notice},
    {"removal_service_silent_disks_notice", &removal_service_silent_disks_notice},
    {"options_folder_heading", &options_folder_heading},
    {"options_change_folder", &options_change_folder},
    {"options_shortcuts_heading", &options_shortcuts_heading},
    {"options_start_menu", &options_start_menu},
    {"options_desktop", &options_desktop},
    {"options_command_line_heading", &options_command_line_heading},
    {"options_path_note", &options_path_note},
    {"options_start_with_windows_heading", &options_start_with_windows_heading},
    {"open_app", &open_app},
    {"options_tray_only", &options_tray_only},
    {"done_restart", &done_restart},
    {"done_driver_on_restart", &done_driver_on_restart},
    {"done_start_menu_note", &done_start_menu_note},
    {"done_kept_settings", &done_kept_settings},
    {"failure_undone", &failure_undone},
    {"failure_show_log", &failure_show_log},
    {"appearance_heading", &appearance_heading},
    {"appearance_system", &appearance_system},
    {"appearance_light", &appearance_light},
    {"appearance_dark", &appearance_dark},
    {"scope_all_users", &scope_all_users},
    {"scope_only_me", &scope_only_me},
    {"folder_problem_above_unreadable", &folder_problem_above_unreadable},
};
// Counts the rows of the list, so a row that is dropped or added stops the build until the number
// is changed too. A new text therefore takes three edits: its definition, its row in ALL_TEXTS,
// and this number, which would go from 94 to 95. The two plural texts are not part of the count.
static_assert(std::size(ALL_TEXTS) == 94);

// The texts with {n} and several forms have a type of their own and cannot stand in the same array
// as the single ones, so they get a second list. It has two rows, outside the count of 94 and
// outside the comparison of pairs below. A further plural text needs its row here, or a reader of
// all_plural_texts() does not see it.
constexpr NamedPluralText ALL_PLURAL_TEXTS[] = {
    {"update_eject_notice", &update_eject_notice},
    {"removal_eject_notice", &removal_eject_notice},
};

// Each text is listed once: a text left out of the list would escape the reviews.
static_assert([] {
  // The whole check runs while compiling: the lambda is called on the spot, and its result is the
  // condition of the static_assert, so nothing of it is left for the running program. With 94 rows
  // there are 94 * 93 / 2 = 4371 pairs at most. At the last row, i = 93, the inner loop starts at
  // 94 and does not run.
  for (std::size_t i = 0; i < std::size(ALL_TEXTS); ++i) {
    // Starting at i + 1 has two effects. A row is not compared with itself, which would report a
    // repetition for the very first one, and each pair is looked at once and not in both orders.
    for (std::size_t j = i + 1; j < std::size(ALL_TEXTS); ++j) {
      // Either match is an error. The same text in two rows usually comes from a copied row in
      // which just the name was changed; the same name in two rows comes from the opposite slip
      // and would make a text impossible to tell by its name. The texts are compared by address
      // and not by content, so two different texts with the same wording are allowed.
      if (ALL_TEXTS[i].text == ALL_TEXTS[j].text || ALL_TEXTS[i].name == ALL_TEXTS[j].name) {
        // False makes the static_assert fail and so stops the build at the first pair found. It
        // does not say which rows were meant, so look for the row added or changed last.
        return false;
      }
    }
  }
  // Reached when no pair matched. Together with the count above this means 94 different texts
  // under 94 different names, and not 94 rows with some of them repeated.
  return true;
}());

}  // namespace

// The array is private to this file, and this function is the way to it from outside. The span is
// a view and not a copy: it holds a pointer and the length 94, and stays valid for the whole run
// of the program, since the array has static storage. Callers can read the rows but not change
// them.
std::span<const NamedText> all_texts() { return ALL_TEXTS; }
// The same kind of view for the two plural texts, valid just as long. A reader who wants every
// text of the window has to go through both functions, as neither list contains the rows of the
// other.
std::span<const NamedPluralText> all_plural_texts() { return ALL_PLURAL_TEXTS; }

}  // namespace qv::ui::texts
