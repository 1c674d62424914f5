#pragma once

// What the demonstration practice's history is made of: its price list, its dictionary of
// diagnoses, treatments and materials, and the kinds of visit it sees.

namespace vortan::admin::demo {

struct PriceItem
{
    const char16_t *code;
    const char16_t *description;
    int grossZloty;
    const char16_t *vat; // "zw": dental treatment is exempt; goods and cosmetic services are not
};

inline constexpr PriceItem priceList[] = {
    {u"PRZ", u"Przegląd stomatologiczny z planem leczenia", 150, u"zw"},
    {u"KONS", u"Konsultacja specjalistyczna", 200, u"zw"},
    {u"RTG", u"Zdjęcie RTG punktowe", 40, u"zw"},
    {u"PAN", u"Zdjęcie pantomograficzne", 120, u"zw"},
    {u"ZNIECZ", u"Znieczulenie miejscowe", 50, u"zw"},
    {u"WYP1", u"Wypełnienie kompozytowe - 1 powierzchnia", 250, u"zw"},
    {u"WYP2", u"Wypełnienie kompozytowe - 2 powierzchnie", 320, u"zw"},
    {u"WYP3", u"Wypełnienie kompozytowe - 3 powierzchnie", 400, u"zw"},
    {u"WYPGJ", u"Wypełnienie glasjonomerowe", 180, u"zw"},
    {u"ENDO1", u"Leczenie kanałowe zęba jednokanałowego", 700, u"zw"},
    {u"ENDO2", u"Leczenie kanałowe zęba dwukanałowego", 900, u"zw"},
    {u"ENDO3", u"Leczenie kanałowe zęba wielokanałowego", 1200, u"zw"},
    {u"EKS", u"Ekstrakcja zęba jednokorzeniowego", 250, u"zw"},
    {u"EKSC", u"Ekstrakcja chirurgiczna zęba", 600, u"zw"},
    {u"EKS8", u"Usunięcie zęba mądrości", 800, u"zw"},
    {u"SKAL", u"Skaling złogów nazębnych (oba łuki)", 250, u"zw"},
    {u"PIASK", u"Piaskowanie", 200, u"zw"},
    {u"FLUOR", u"Fluoryzacja kontaktowa", 100, u"zw"},
    {u"LAK", u"Lakowanie bruzd (1 ząb)", 120, u"zw"},
    {u"KOR", u"Korona pełnoceramiczna", 1800, u"zw"},
    {u"KORPM", u"Korona porcelanowa na podbudowie metalowej", 1200, u"zw"},
    {u"WKL", u"Wkład koronowo-korzeniowy", 500, u"zw"},
    {u"PROT", u"Proteza akrylowa całkowita", 1600, u"zw"},
    {u"IMPL", u"Implant stomatologiczny z łącznikiem", 4000, u"zw"},
    {u"SZYNA", u"Szyna relaksacyjna (wyrób medyczny)", 600, u"8"},
    {u"PLUK", u"Płyn do płukania jamy ustnej z chlorheksydyną", 30, u"8"},
    {u"ZEL", u"Żel łagodzący na dziąsła", 28, u"8"},
    {u"WYB", u"Wybielanie nakładkowe (zestaw)", 1000, u"23"},
    {u"WYBG", u"Wybielanie zębów w gabinecie", 1500, u"23"},
    {u"SZCZ", u"Szczoteczka soniczna", 350, u"23"},
    {u"PASTA", u"Pasta do zębów z fluorem", 25, u"23"},
    {u"NICI", u"Nić dentystyczna", 18, u"23"},
};

// The VAT rates the price list needs, given to an empty VAT table.
inline constexpr const char16_t *vatRates[][2] = {
    {u"23", u"Stawka podstawowa"}, {u"8", u"Stawka obniżona"}, {u"5", u"Stawka obniżona"},
    {u"0", u"Stawka zerowa"},      {u"zw", u"Zwolnione z VAT"},
};

struct DictionaryItem
{
    char16_t kind; // R diagnosis, L treatment, M material
    const char16_t *code;
    const char16_t *icd; // ICD-9-CM
    const char16_t *description;
};

inline constexpr DictionaryItem dictionary[] = {
    {u'R', u"R01", u"521.01", u"Próchnica ograniczona do szkliwa"},
    {u'R', u"R02", u"521.02", u"Próchnica zębiny"},
    {u'R', u"R03", u"522.0", u"Zapalenie miazgi"},
    {u'R', u"R04", u"522.1", u"Martwica miazgi"},
    {u'R', u"R05", u"522.5", u"Ropień okołowierzchołkowy bez przetoki"},
    {u'R', u"R06", u"523.1", u"Przewlekłe zapalenie dziąseł"},
    {u'R', u"R07", u"523.40", u"Przewlekłe zapalenie przyzębia"},
    {u'R', u"R08", u"520.6", u"Zaburzenia wyrzynania zębów - ząb zatrzymany"},
    {u'R', u"R09", u"873.63", u"Złamanie korony zęba"},
    {u'R', u"R10", u"521.7", u"Przebarwienia zębów"},
    {u'R', u"R11", u"525.40", u"Bezzębie całkowite"},
    {u'R', u"R12", u"V72.2", u"Badanie kontrolne - stan jamy ustnej dobry"},
    {u'L', u"L01", u"23.2", u"Wypełnienie ubytku materiałem kompozytowym"},
    {u'L', u"L02", u"23.71", u"Leczenie kanałowe z płukaniem kanałów"},
    {u'L', u"L03", u"23.09", u"Ekstrakcja zęba"},
    {u'L', u"L04", u"23.19", u"Chirurgiczne usunięcie zęba"},
    {u'L', u"L05", u"96.54", u"Skaling, piaskowanie i polerowanie zębów"},
    {u'L', u"L06", u"23.41", u"Osadzenie korony protetycznej"},
    {u'L', u"L07", u"99.97", u"Dopasowanie protezy"},
    {u'L', u"L08", u"89.31", u"Badanie stomatologiczne"},
    {u'L', u"L09", u"87.12", u"Zdjęcie RTG zęba"},
    {u'L', u"L10", u"24.99", u"Wybielanie zębów"},
    {u'L', u"L11", u"24.99", u"Lakowanie bruzd i fluoryzacja"},
    {u'M', u"M01", u"", u"Kompozyt światłoutwardzalny"},
    {u'M', u"M02", u"", u"Cement glasjonomerowy"},
    {u'M', u"M03", u"", u"Gutaperka i uszczelniacz kanałowy"},
    {u'M', u"M04", u"", u"Artykaina 4% z adrenaliną"},
    {u'M', u"M05", u"", u"Lidokaina 2%"},
    {u'M', u"M06", u"", u"Wodorotlenek wapnia"},
    {u'M', u"M07", u"", u"Lakier fluorowy"},
    {u'M', u"M08", u"", u"Masa wyciskowa silikonowa"},
    {u'M', u"M09", u"", u"Lakier szczelinowy"},
    {u'M', u"M10", u"", u"Żel wybielający 10% nadtlenek karbamidu"},
};

// One kind of visit: what is found, what is done and used (indexes into the dictionary, -1 for
// none), what is charged (price list codes), and whether it concerns one tooth.
struct VisitKind
{
    int weight; // how often, out of the sum of the weights
    const char16_t *complaint;
    int diagnosis, treatment, material, secondMaterial;
    const char16_t *charges[3];
    bool tooth;
    const char16_t *advice;
};

inline constexpr VisitKind visitKinds[] = {
    {30, u"Nadwrażliwość zęba %1 na zimno i słodkie. Ubytek na powierzchni żującej.", 1, 12, 23, 27,
     {u"ZNIECZ", u"WYP2", nullptr}, true, u"Zalecono kontrolę za 6 miesięcy."},
    {10, u"Przebarwienie bruzd zęba %1, ubytek w szkliwie.", 0, 12, 23, -1, {u"WYP1", nullptr, nullptr}, true,
     u"Instruktaż higieny jamy ustnej."},
    {10, u"Ból samoistny zęba %1 nasilający się w nocy. Test żywotności dodatni, przedłużony.", 2, 13, 25, 26,
     {u"ZNIECZ", u"ENDO2", u"RTG"}, true, u"Kontynuacja leczenia kanałowego na następnej wizycie."},
    {5, u"Ząb %1 przebarwiony, niewrażliwy na bodźce. RTG: zmiana okołowierzchołkowa.", 3, 13, 25, -1,
     {u"ENDO3", u"RTG", nullptr}, true, u"Po leczeniu zalecono odbudowę protetyczną."},
    {6, u"Obrzęk dziąsła i ból przy nagryzaniu w okolicy zęba %1.", 4, 14, 26, -1, {u"ZNIECZ", u"EKS", nullptr}, true,
     u"Zalecono zimne okłady, nie płukać do jutra."},
    {3, u"Ząb %1 zatrzymany, nawracające stany zapalne dziąsła.", 7, 15, 26, -1, {u"PAN", u"EKS8", u"ZNIECZ"}, true,
     u"Zdjęcie szwów za 7 dni."},
    {14, u"Krwawienie dziąseł przy szczotkowaniu, kamień nazębny.", 5, 16, 29, -1, {u"SKAL", u"PIASK", u"FLUOR"},
     false, u"Zalecono płukanie chlorheksydyną przez 7 dni."},
    {3, u"Ruchomość zębów, kieszonki dziąsłowe do 5 mm.", 6, 16, -1, -1, {u"SKAL", u"KONS", nullptr}, false,
     u"Skierowano do periodontologa."},
    {4, u"Ukruszenie korony zęba %1 podczas jedzenia.", 8, 17, 30, -1, {u"KORPM", nullptr, nullptr}, true,
     u"Korona tymczasowa do czasu osadzenia stałej."},
    {12, u"Wizyta kontrolna, brak dolegliwości.", 11, 19, -1, -1, {u"PRZ", nullptr, nullptr}, false,
     u"Kontrola za 6 miesięcy."},
    {2, u"Przebarwienia zębów przednich, prośba o wybielenie.", 9, 21, 32, -1, {u"WYB", nullptr, nullptr}, false,
     u"Nakładki noszone przez 10 nocy."},
    {2, u"Bezzębie, utrudnione żucie.", 10, 18, 30, -1, {u"PROT", nullptr, nullptr}, false,
     u"Wizyta kontrolna po tygodniu użytkowania protezy."},
    {3, u"Profilaktyka próchnicy, głębokie bruzdy zęba %1.", 0, 22, 31, 29, {u"LAK", u"FLUOR", nullptr}, true,
     u"Kontrola szczelności lakowania za rok."},
};

// Goods sold now and then at the end of a visit.
inline constexpr const char16_t *extras[] = {u"PASTA", u"SZCZ", u"NICI", u"PLUK", u"ZEL", u"SZYNA"};

} // namespace vortan::admin::demo
