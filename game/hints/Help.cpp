/*
 * Holds the help texts in two languages and runs the speech bubble that pages through them. A Help
 * bubble keeps a list of message numbers and one position in it: enabling the bubble shows the
 * message at that position and starts listening for taps, and each tap moves on by one until the
 * last message, after which a closable bubble asks its animator to hide. LastRoomHelp is
 * independent of this paging and compares the game manager's state with its bubble on each update.
 */
#include "game/hints/Help.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "game/core/GameManager.h"
#include "game/core/KeypadCodes.h"
#include "game/hints/Store.h"

namespace lumi {

namespace {
std::string Code(int message) { return std::string(CodeOfMessage(message)); }
// Code returns a std::string, and that is what lets + join the two C strings around it. Message 12
// passes an empty ending and so has no full stop after its code.
std::string Password(const char* intro, int message, const char* end = ".") { return intro + Code(message) + end; }
}  // namespace

const std::array<std::string, HelpData::MESSAGE_COUNT>& HelpData::MESSAGES_EN() {
    // Built once, on the first call; later calls return the same array. The position in the list
    // is the message number, and a code message passes that same number to Password, so a text
    // inserted in the middle would shift the later ones away from their numbers. A list shorter
    // than MESSAGE_COUNT would still compile and end in empty strings.
    static const std::array<std::string, MESSAGE_COUNT> m = {
        Password("Valid password: ", 0),
        "Drag the boxes off the screen to clean the way to the door. Tap and hold your finger for a five seconds on the "
        "door to open it.",
        "Using tip on the wall (A=1 and E=5), and key word \u00abRAY\u00bb we can find the password: " + Code(2) +
            ". When the box is opened we can pick key-card. Use card on the door to open it.",
        "More levels in a few days! Please evaluate the game on store, to let us know your opinion about the game!",
        "Pick up bow with arrows and select it in the inventory. Touch the screen and drag your finger to aim, then "
        "remove your finger to shoot. Shoot the stones on the ceil to remove them and open the door.",
        "Tap and hold the rock (you can find it at left side from the road), drag it on the lock (twice) to break it and "
        "open the door.",
        "Pick up the mop, select it in the inventory and click on the screen to move the mop. Touch mop chain to break "
        "it. Beyond that touch the mop stairs to move it.",
        Password("Valid password: ", 7),
        "Drag a gas torch around the screen to cut two screws holding the metal bar. When you remove the screws the door "
        "will open.",
        "Your target is find and pick up five wooden planks on the screen. Then you need to select planks in inventory "
        "and use them on the broken bridge. When you do this puzzle game will appear on the screen. Now you need to lay "
        "down all planks on the bridge (by dragging). When the bridge will be repaired the level will be completed.",
        "Spend the ball through the maze in its center (by dragging) to open the door.",
        Password("Valid password: ", 11),
        Password("Valid password: ", 12, ""),
        Password("Valid password: ", 13),
        Password("Valid password: ", 14),
        Password("Valid password: ", 15),
        "On the game field you can see three circles, that contains four icons each (each icon symbolizing one of three "
        "elements). In the center of each circle you can see the icon. This icon indicate the element of the circle. "
        "Between the circles you see the button (with arrow icon). Tap on this button to change icons between the "
        "circles, to place on every circle icons, that correspond its element. When you do this, the door will open.",
        Password("Valid password: ", 17),
        Password("Valid password: ", 18),
        "Place the numbers in the cells so that the rows, columns and diagonals sum of the numbers is equal to 15. Here "
        "you can see an example of the correct arrangement of numbers.",
        "You did it! Now you among the survivors! But how long will it last?.",
    };
    return m;
}

const std::array<std::string, HelpData::MESSAGE_COUNT>& HelpData::MESSAGES_RU() {
    // Must keep the order of the English list, because GetHelpMessage uses one id for both.
    static const std::array<std::string, MESSAGE_COUNT> m = {
        Password("Верный пароль: ", 0),
        "Перетащи ящики за край экрана, чтобы расчистить путь к двери. Коснись двери и держи палец пять секунд, чтобы "
        "открыть её.",
        "С подсказкой на стене (A=1 и E=5) и ключевым словом \u00abRAY\u00bb можно найти пароль: " + Code(2) +
            ". Когда ящик откроется, возьми ключ-карту. Приложи карту к двери, чтобы открыть её.",
        "Новые уровни через несколько дней! Пожалуйста, оцени игру в магазине, чтобы мы узнали твоё мнение о ней!",
        "Возьми лук со стрелами и выбери его в инвентаре. Коснись экрана и веди палец, чтобы прицелиться, затем отпусти "
        "палец, чтобы выстрелить. Сбей камни на потолке, чтобы убрать их и открыть дверь.",
        "Коснись камня и держи его (он лежит слева от дороги), перетащи его на замок (дважды), чтобы сломать замок и "
        "открыть дверь.",
        "Возьми швабру, выбери её в инвентаре и нажимай на экран, чтобы двигать швабру. Коснись цепи шваброй, чтобы "
        "разбить её. Затем коснись шваброй лестницы, чтобы сдвинуть её.",
        Password("Верный пароль: ", 7),
        "Води газовой горелкой по экрану, чтобы срезать два болта, держащих металлическую планку. Когда болты сняты, "
        "дверь откроется.",
        "Твоя цель: найти и подобрать на экране пять деревянных досок. Затем выбери доски в инвентаре и используй их на "
        "сломанном мосту. Тогда на экране появится головоломка. Уложи все доски на мост (перетаскивая их). Когда мост "
        "будет починен, уровень пройден.",
        "Проведи шарик через лабиринт к его центру (перетаскивая), чтобы открыть дверь.",
        Password("Верный пароль: ", 11),
        Password("Верный пароль: ", 12, ""),
        Password("Верный пароль: ", 13),
        Password("Верный пароль: ", 14),
        Password("Верный пароль: ", 15),
        "На игровом поле три круга, в каждом по четыре значка (каждый значок обозначает одну из трёх стихий). В центре "
        "каждого круга есть значок: он показывает стихию круга. Между кругами есть кнопка (со стрелкой). Нажимай на неё, "
        "чтобы менять значки между кругами, пока в каждом круге не окажутся значки его стихии. Тогда дверь откроется.",
        Password("Верный пароль: ", 17),
        Password("Верный пароль: ", 18),
        "Расставь числа по клеткам так, чтобы суммы чисел в строках, столбцах и диагоналях были равны 15. Здесь показан "
        "пример верной расстановки.",
        "У тебя получилось! Теперь ты среди выживших! Но надолго ли?",
    };
    return m;
}

std::string Help::GetHelpMessage(int id) {
    // Valid ids run from 0 to 20; 21 and -1 both give an empty string.
    if (id < 0 || id >= HelpData::MESSAGE_COUNT) return "";
    // The language is read on each call, so a bubble follows a change of LANG the next time it
    // shows a message. Values other than "ru" get English.
    return GameManager::LANG == "ru" ? HelpData::MESSAGES_RU()[id] : HelpData::MESSAGES_EN()[id];
}

void Help::Describe(TypeInfo<Help>& t) {
    t.Field("messages", &Help::messages).Field("label", &Help::label).Field("msgIndex", &Help::msgIndex)
        .Field("isClosable", &Help::isClosable).Field("dontPlaySound", &Help::dontPlaySound)
        .Method("Clicked", &Help::Clicked);
}

void Help::Start() {
    msgIndex = 0;
    gameManager = GameManager::Instance;
}

void Help::Show() {
    if (!label || messages.empty()) return;
    // With three messages and msgIndex at 3, min(3, 2) picks the last one. The size is cast before
    // the subtraction to stay in signed int, and the empty list was turned away above because it
    // would give index -1.
    int shown = std::min(msgIndex, static_cast<int>(messages.size()) - 1);  // past the end: the last again
    label->SetText(GetHelpMessage(messages[shown]));
}

// The text is renewed at each enable from the position reached so far. The tap handler added here
// is taken off in OnDisable, so switching the bubble off and on does not stack a second one.
void Help::OnEnable() {
    Show();
    Subscribe(&Clickable::OnClick, [this] { Clicked(); });
}

void Help::OnDisable() { Unsubscribe(&Clickable::OnClick); }

// Its help is done once the door is open, and a bubble left over the doorway would take its tap.
void Help::OpenDoorway() { TriggerIfAccepted(GetComponent<Animator>(), "Hide"); }

// With two messages the first tap shows the second, and the next tap, at msgIndex 2, hides a
// closable bubble. One that is not closable stays on its last message while msgIndex goes on
// counting. The sound does not depend on whether the text changed.
void Help::Clicked() {
    ++msgIndex;
    if (msgIndex < static_cast<int>(messages.size())) Show();
    else if (isClosable) TriggerIfAccepted(GetComponent<Animator>(), "Hide");
    if (!dontPlaySound) PlayOnce(gameManager ? gameManager->sndOkay : std::string("sndOkay"));
}

void LastRoomHelp::Describe(TypeInfo<LastRoomHelp>& t) { t.Field("bubble", &LastRoomHelp::bubble); }

void LastRoomHelp::Update() {
    GameManager* gm = GameManager::Instance;
    // Apart from the door, the bubble is held back in the menu, in a room whose id is not
    // MAX_ROOM, and wherever MAX_ROOM is 100 or more. With MAX_ROOM at 20 it shows in room 20 once
    // the door is fully open.
    bool show = gm && gm->MAX_ROOM < 100 && gm->GetActiveRoom() && gm->GetActiveRoom() != gm->menuRoom.Get() &&
                gm->GetActiveRoomId() == gm->MAX_ROOM && gm->GetDoorState() == GameManager::STATE_DOOR_OPENED;
    // SetActive is called just when the wanted state differs, as this runs on each update.
    if (bubble && bubble->activeSelf() != show) bubble->SetActive(show);
}

}  // namespace lumi
