/*
 * Looks up interface texts in two parallel arrays, where one id means the same text in both
 * languages, and puts them on labels. The language is read anew at each call, so a string already
 * handed out keeps the language it was built in. Sentences outside the id table are chosen in
 * place by the same test. The label component fetches its text through the id lookup, so a change
 * of language reaches its label only at the next refresh.
 */
#include "game/text/Translations.h"

#include "game/core/GameManager.h"

namespace lumi {

const char* const Translations::STRINGS_EN[STRING_COUNT] = {
    "CONTINUE",
    "LEVEL SELECT",
    "EXIT GAME",
    "Hint: Purchasing a hint will help you solve this rooms challenge.",
    "Guide: Purchasing a guide will walk you through the current room, step by step.",
    "Room Key: Purchasing this key will allow you to skip the current floor and continue on.",
    "Help",
    "I\u2019ve played the Lumivale, it\u2019s a really cool game. I am sure you will like it!",
    "Coin Store",
    "Guide",
    "COLLECT!",
    "LEVELS",
    "BONUS",
    "Please check your internet connection and try again!",
    "Loading...",
    "Did you like the level? The full version you can find in our new game!",
    "INSTALL",
    // The bonus badges and the house ads' own lines.
    "NEW",
    "Lumivale bonus levels: try them from the menu",
    "Two bonus levels wait in the menu",
    "Bonus levels",
    "Two more puzzles, free in the menu",
};

// Entries pair with the English ones by position alone, so a new text goes in at the same index in
// both arrays and STRING_COUNT grows with them. An array left shorter than the count would end in
// null pointers, which cannot be made into a std::string.
const char* const Translations::STRINGS_RU[STRING_COUNT] = {
    "ПРОДОЛЖИТЬ",
    "ВЫБРАТЬ УРОВЕНЬ",
    "ВЫХОД",
    "Совет: намёк о прохождении",
    "Руководство: пошаговые инструкции для прохождения текущей комнаты",
    "Пропустить комнату: дверь откроется и ты сможешь перейти на следующий уровень",
    "Помощь",
    "Я играю в Lumivale. Действительно крутая игра, уверен - вам понравится!",
    "Лавка",
    "Помощь",
    "ПОЛУЧИТЬ!",
    "УРОВНИ",
    "БОНУС",
    "Проблемы с интернет соединением. Пожалуйста проверьте подключение к интернет и попробуйте снова.",
    "Загрузка...",
    "Понравился уровень? Полную версию ты можешь найти в нашей новой игре!",
    "УСТАНОВИТЬ",
    "НОВОЕ",
    "Бонусные уровни Lumivale: загляни в меню",
    "В меню ждут два бонусных уровня",
    "Бонусные уровни",
    "Ещё две головоломки бесплатно в меню",
};

std::string Translations::GetString(int id) {
    // The arrays do no bounds check of their own, so this must come before the lookup: 21 is the
    // last id that gives a text, -1 and 22 give "".
    if (id < 0 || id >= STRING_COUNT) return "";
    return GameManager::LANG == "ru" ? STRINGS_RU[id] : STRINGS_EN[id];
}

std::string Translations::RateOnPhoneOnly() {
    return GameManager::LANG == "ru" ? "Оценка доступна на телефоне" : "Rating works only on a phone";
}

std::string Translations::ScreenshotSaved(const std::string& folder, bool saved) {
    bool ru = GameManager::LANG == "ru";
    if (!saved) return ru ? "Снимок экрана не сохранён" : "The screenshot could not be saved";
    return (ru ? "Снимок экрана сохранён в\n" : "Screenshot saved to\n") + folder;
}

std::string Translations::MoreRoomsComing() {
    return GameManager::LANG == "ru" ? "Новые комнаты уже в пути!" : "More rooms are on their way!";
}

std::string Translations::NoNextRoom() {
    return GameManager::LANG == "ru" ? "Это последняя комната: следующей комнаты нет." : "This is the last room: there is no next room.";
}

void TranslationLoader::Describe(TypeInfo<TranslationLoader>& t) {
    t.Field("label", &TranslationLoader::label).Field("id", &TranslationLoader::id).Method("Refresh", &TranslationLoader::Refresh);
}

void TranslationLoader::Refresh() {
    // An assigned label wins; without one the text goes to a TextLabel on the same object, and
    // with neither nothing happens.
    if (label) {
        label->SetText(Translations::GetString(id));
    } else if (auto* text = GetComponent<TextLabel>()) {
        text->SetText(Translations::GetString(id));
    }
}

}  // namespace lumi
