// The demo textbooks: short, original texts with figures and page labels.

#include "EpubGenerator.h"

namespace epubgen {

namespace {

// Used for every figure here except one photograph in the cell book. The first four parameters are
// all strings, so swapping title, body or alt still compiles. Title and body may be empty, while
// each call gives an alt text. In each use after is lower than the paragraph count of the block
// that holds the figure, as a zero-based index would be: a section with two paragraphs has 0 or 1.
Figure fig(
    const QString& id, const QString& title, const QString& body, const QString& alt, QColor color, int after)
{
    // Fills Figure by position, so this order must match the order of its members. The seventh
    // value is left out and keeps its default; a figure that needs it has to be written as Figure
    // { ... } directly.
    return Figure { id, title, body, alt, color, after };
}

// The book with the widest range of figures: complete ones, some without a title, one with neither
// title nor body, and a photograph. It also has front matter and a section without figures.
BookSpec cellBiology()
{
    // Members that aren't assigned below keep the defaults of BookSpec. Here that includes
    // version, which only tradeRoutes() sets.
    BookSpec b;
    b.title = QStringLiteral("Foundations of Cell Biology");
    // A list, even for one name. The four books cover one, two and three authors.
    b.authors = { QStringLiteral("Mara Lindqvist"), QStringLiteral("Tobias Oyelaran") };
    // Differs from book to book, whereas ids such as ch01, s1-1 and fig-1-1 occur in all four.
    // Those ids are unique only within their own book.
    b.isbn = QStringLiteral("9781000000010");
    b.publisher = QStringLiteral("Northgate Academic");
    b.date = QStringLiteral("2022-08-15");
    b.coverColor = QColor(46, 125, 90);
    b.paragraphsPerPage = 2;

    // Chapter is filled by position: id, title, part heading, kind of front matter, the chapter's
    // own paragraphs, its own figures, and its sections. Numbered chapters leave the fourth value
    // empty. The last two {} mean no figures and no sections, so these two paragraphs are the
    // whole chapter. Each {} in the middle has to stay, or the values after it would move into the
    // wrong slot.
    Chapter preface { QStringLiteral("preface"), QStringLiteral("Preface"), {}, QStringLiteral("preface"),
        { QStringLiteral("This book introduces the cell as the basic unit of life. It assumes no more "
                         "than school chemistry and a willingness to look closely."),
            QStringLiteral("Each chapter opens with a question, works through the evidence and closes "
                           "with a summary you can use for revision.") },
        {}, {} };
    // The last value is a list of sections, each with id, title, paragraphs and figures. Adjacent
    // literals are joined with nothing between them, so a piece that breaks inside a sentence
    // needs its own trailing space; without it "earlier " and "cell" would become "earliercell".
    // Figure 1.1 has after 0, the paragraph about cork, and Figure 1.2 has 1, the one about
    // eukaryotic cells.
    Chapter c1 { QStringLiteral("ch01"), QStringLiteral("Chapter 1: What Is a Cell?"), {}, {},
        { QStringLiteral("Every living thing is built from cells, and every cell comes from an earlier "
                         "cell. These two statements form the core of cell theory.") },
        {},
        { { QStringLiteral("s1-1"), QStringLiteral("1.1 The Discovery of Cells"),
              { QStringLiteral(
                    "Early microscopes revealed small chambers in slices of cork. Observers called "
                    "them cells, after the rooms of a monastery."),
                  QStringLiteral(
                      "Better lenses later showed that the chambers of living tissue were full of a "
                      "moving, jelly-like substance.") },
              { fig(QStringLiteral("fig-1-1"), QStringLiteral("Figure 1.1 An early microscope"),
                  QStringLiteral("A single lens held in a metal plate magnified a sample about two hundred "
                                 "times."),
                  QStringLiteral("Drawing of a simple hand-held microscope"), QColor(120, 100, 60), 0) } },
            { QStringLiteral("s1-2"), QStringLiteral("1.2 Two Kinds of Cells"),
                { QStringLiteral("Prokaryotic cells have no nucleus; their genetic material floats in the "
                                 "cytoplasm. Bacteria are the best-known example."),
                    QStringLiteral("Eukaryotic cells keep their DNA inside a nucleus and contain many other "
                                   "membrane-bound compartments.") },
                { fig(QStringLiteral("fig-1-2"), QStringLiteral("Figure 1.2 Prokaryote and eukaryote"),
                    QStringLiteral("The eukaryotic cell, with its membrane-bound nucleus, is drawn at one "
                                   "tenth of the scale of the bacterium."),
                    QStringLiteral("Side-by-side diagram of a bacterium and an animal cell"),
                    QColor(46, 125, 90), 1) } } } };
    // Section 2.2 gathers the unusual figures. fig-2-3 has a body but no title, fig-2-4 has only
    // its alt text, and fig-2-5 has all three. img-2-6 is written out as Figure { ... } because
    // its seventh value is true, which fig() can't pass. The after values run 0, 1, 3, 2, so the
    // list isn't sorted: the photograph stands last but has a lower value than fig-2-5. With four
    // paragraphs the last index is 3, so removing one would leave fig-2-5 pointing past the end.
    Chapter c2 { QStringLiteral("ch02"), QStringLiteral("Chapter 2: Membranes"), {}, {},
        { QStringLiteral("A cell exists because a thin membrane separates its inside from the outside "
                         "world.") },
        {},
        { { QStringLiteral("s2-1"), QStringLiteral("2.1 The Lipid Bilayer"),
              { QStringLiteral(
                    "Membrane lipids have a water-loving head and two water-fearing tails. In water "
                    "they arrange themselves tail to tail in a double layer."),
                  QStringLiteral(
                      "The bilayer is fluid: lipids drift sideways within their layer many times a "
                      "second.") },
              { fig(QStringLiteral("fig-2-1"), QStringLiteral("Figure 2.1 A lipid bilayer"),
                    QStringLiteral("Heads face the water on both sides of the membrane; tails meet in the "
                                   "middle."),
                    QStringLiteral("Cross-section of a membrane showing two rows of lipids"),
                    QColor(200, 140, 60), 0),
                  fig(QStringLiteral("fig-2-2"),
                      QStringLiteral("Figure 2.2 Channel and carrier proteins moving ions across a membrane"),
                      QStringLiteral("Channels open a pore; carriers change shape around what they move."),
                      QStringLiteral("Two proteins spanning a bilayer"), QColor(90, 110, 180), 1) } },
            { QStringLiteral("s2-2"), QStringLiteral("2.2 Crossing the Membrane"),
                { QStringLiteral("Small uncharged molecules slip through the bilayer on their own. Ions and "
                                 "sugars need protein channels or carriers."),
                    QStringLiteral("Active transport spends energy to move substances against their "
                                   "concentration gradient."),
                    QStringLiteral("Water follows the dissolved particles, and cells swell or shrink with "
                                   "it."),
                    QStringLiteral("Large cargo leaves and enters the cell in small bubbles of membrane.") },
                { fig(QStringLiteral("fig-2-3"), QString(),
                      QStringLiteral("Osmosis: water moves towards the side with more dissolved particles."),
                      QStringLiteral("Two chambers of water divided by a thin sheet"), QColor(60, 150, 170),
                      0),
                    fig(QStringLiteral("fig-2-4"), QString(), QString(),
                        QStringLiteral("A pump swapping three sodium ions for two potassium ions"),
                        QColor(170, 80, 90), 1),
                    fig(QStringLiteral("fig-2-5"), QStringLiteral("Figure 2.5 Vesicles at the cell surface"),
                        QStringLiteral("Exocytosis releases cargo; endocytosis takes it in."),
                        QStringLiteral("Bubbles fusing with the outer surface"), QColor(120, 160, 80), 3),
                    Figure { QStringLiteral("img-2-6"), QString(), QString(),
                        QStringLiteral("A photograph of red blood cells"), QColor(190, 60, 60), 2,
                        true } } } } };
    // Figure 3.1 has after 1, the paragraph that introduces mitochondria. Section 3.2 ends in {},
    // an empty figure list, so this chapter has one section with a figure and one without. The
    // chapter's own figure list is empty too, because the picture belongs to the section.
    Chapter c3 { QStringLiteral("ch03"), QStringLiteral("Chapter 3: Energy and the Cell"), {}, {},
        { QStringLiteral("Cells capture energy from food or light and store it in a small molecule, ATP, "
                         "that powers almost every task.") },
        {},
        { { QStringLiteral("s3-1"), QStringLiteral("3.1 Respiration"),
              { QStringLiteral("In respiration, glucose is broken down step by step, and the released energy "
                               "is used to make ATP."),
                  QStringLiteral("Most of the ATP is made in mitochondria, which have their own folded inner "
                                 "membrane.") },
              { fig(QStringLiteral("fig-3-1"), QStringLiteral("Figure 3.1 A mitochondrion"),
                  QStringLiteral("The folds of the inner membrane increase the area available for ATP "
                                 "production."),
                  QStringLiteral("Cut-away drawing of a mitochondrion"), QColor(180, 70, 70), 1) } },
            { QStringLiteral("s3-2"), QStringLiteral("3.2 Photosynthesis"),
                { QStringLiteral("Plant cells use chloroplasts to turn light, water and carbon dioxide into "
                                 "sugar and oxygen."),
                    QStringLiteral("Respiration and photosynthesis are, in outline, the same reaction run in "
                                   "opposite directions.") },
                {} } } };
    // This list sets the reading order, with the front matter first. The chapters are copied, so a
    // change to c1 after this line wouldn't reach the book. A chapter that is built above but not
    // named here is simply not in the book.
    b.chapters = { preface, c1, c2, c3 };
    return b;
}

// The only book whose chapters are grouped into parts. It has no front matter, so its first
// chapter is a numbered one.
BookSpec statistics()
{
    BookSpec b;
    b.title = QStringLiteral("Statistics for Everyday Decisions");
    b.authors = { QStringLiteral("Priya Castellanos") };
    b.isbn = QStringLiteral("9781000000027");
    b.publisher = QStringLiteral("Harbor Lane Press");
    b.date = QStringLiteral("2021-01-20");
    b.coverColor = QColor(52, 73, 140);
    b.paragraphsPerPage = 2;

    // Each heading is written once, so that the chapters of a part carry exactly the same text: c1
    // and c2 take part1, c3 and c4 take part2. Typed out in each chapter, the two spellings could
    // drift apart.
    const QString part1 = QStringLiteral("Part I: Describing Data");
    const QString part2 = QStringLiteral("Part II: Drawing Conclusions");
    // The part heading takes the third slot, which the other books leave empty. Figures are
    // numbered within the chapter, not the section, so Figure 1.1 can stand in section 1.2 while
    // section 1.1 has none. Its after value is 1, the paragraph on bar charts; 0 would tie it to
    // the one on frequency tables.
    Chapter c1 { QStringLiteral("ch01"), QStringLiteral("Chapter 1: Counting and Measuring"), part1, {},
        { QStringLiteral("Statistics begins with a question and a careful record of what was seen.") }, {},
        { { QStringLiteral("s1-1"), QStringLiteral("1.1 Kinds of Variables"),
              { QStringLiteral("A categorical variable sorts each case into a group, such as bus, bicycle or "
                               "car. A numerical variable records an amount, such as minutes of travel."),
                  QStringLiteral(
                      "Choosing the right kind of variable decides which summaries and charts make "
                      "sense.") },
              {} },
            { QStringLiteral("s1-2"), QStringLiteral("1.2 Tables and Bar Charts"),
                { QStringLiteral("A frequency table counts how many cases fall in each group."),
                    QStringLiteral(
                        "A bar chart shows the same counts as bars of different heights, with gaps "
                        "between the bars.") },
                { fig(QStringLiteral("fig-1-1"), QStringLiteral("Figure 1.1 How students travel"),
                    QStringLiteral("Counts from a survey of one hundred students."),
                    QStringLiteral("Bar chart with four bars of different heights"), QColor(52, 73, 140),
                    1) } } } };
    // Shares part1 with the chapter before. As there, the first section has no figure, so fig-2-1
    // belongs to section s2-2; the matching digits in the two ids don't mean that they go
    // together. With after 0 it is tied to the first of that section's two paragraphs.
    Chapter c2 {
        QStringLiteral("ch02"), QStringLiteral("Chapter 2: Centre and Spread"), part1, {},
        { QStringLiteral("Two numbers often say most of what matters about a list of measurements: where "
                         "it is centred and how widely it varies.") },
        {},
        { { QStringLiteral("s2-1"), QStringLiteral("2.1 Mean and Median"),
              { QStringLiteral("The mean adds all values and divides by their number. The median is the "
                               "middle value once the list is sorted."),
                  QStringLiteral("A few very large values pull the mean upwards but leave the median almost "
                                 "unchanged.") },
              {} },
            { QStringLiteral("s2-2"), QStringLiteral("2.2 Range and Standard Deviation"),
                { QStringLiteral("The range is the distance between the smallest and the largest value."),
                    QStringLiteral(
                        "The standard deviation measures a typical distance of the values from their "
                        "mean.") },
                { fig(QStringLiteral("fig-2-1"), QStringLiteral("Figure 2.1 Two spreads"),
                    QStringLiteral("Both groups have the same mean but very different standard deviations."),
                    QStringLiteral("Two dot plots, one narrow and one wide"), QColor(90, 150, 200), 0) } } }
    };
    // The first chapter of the second part. Chapter numbers run on across parts, so it is 3 and
    // not 1. It is the one numbered chapter in the four books with no figure at all: both its own
    // list and that of its single section are empty. The die example counts 2, 4 and 6, three
    // outcomes of six, which gives one half.
    Chapter c3 { QStringLiteral("ch03"), QStringLiteral("Chapter 3: Chance"), part2, {},
        { QStringLiteral("Probability describes how often an outcome would occur if a process were "
                         "repeated many times.") },
        {},
        { { QStringLiteral("s3-1"), QStringLiteral("3.1 Simple Events"),
            { QStringLiteral("When all outcomes are equally likely, the probability of an event is the "
                             "share of outcomes in which it happens."),
                QStringLiteral("Rolling a fair die gives an even number in three of six outcomes, a "
                               "probability of one half.") },
            {} } } };
    // Two sections of unequal size. Section 4.1 has two paragraphs and a figure with after 1, the
    // paragraph on larger samples. Section 4.2 has a single paragraph and no figure, which is less
    // text than the paragraphsPerPage of 2 set above.
    Chapter c4 { QStringLiteral("ch04"), QStringLiteral("Chapter 4: From Sample to Population"), part2, {},
        { QStringLiteral("We rarely measure everyone. Instead we study a sample and ask what it tells us "
                         "about the whole population.") },
        {},
        { { QStringLiteral("s4-1"), QStringLiteral("4.1 Sampling Variation"),
              { QStringLiteral("Different random samples give different results. The pattern of those "
                               "results is called the sampling distribution."),
                  QStringLiteral(
                      "Larger samples vary less, which is why they give more precise estimates.") },
              { fig(QStringLiteral("fig-4-1"), QStringLiteral("Figure 4.1 Sample means"),
                  QStringLiteral("Means of two hundred samples of size twenty-five."),
                  QStringLiteral("Histogram shaped like a bell"), QColor(140, 80, 160), 1) } },
            { QStringLiteral("s4-2"), QStringLiteral("4.2 Confidence Intervals"),
                { QStringLiteral("A confidence interval gives a range of plausible values for a population "
                                 "quantity, together with a stated level of confidence.") },
                {} } } };
    // Keeps the chapters of a part next to each other: c1 and c2, then c3 and c4. An order such as
    // c1, c3, c2 would split the first part into two runs with the same heading.
    b.chapters = { c1, c2, c3, c4 };
    return b;
}

// Stands out by its format, not its content. It has no parts, no front matter and no figures at
// chapter level, and each of its figures has a title, a body and an alt text.
BookSpec tradeRoutes()
{
    BookSpec b;
    b.title = QStringLiteral("Trade Routes of the Ancient World");
    b.authors = { QStringLiteral("Helena Varga") };
    b.isbn = QStringLiteral("9781000000034");
    b.publisher = QStringLiteral("Meridian House");
    b.date = QStringLiteral("2019-03-02");
    // The other three books leave this member alone. EPUB 2 keeps its table of contents in an NCX
    // file and has no navigation document, so this book gives code that reads contents the older
    // form to work on.
    b.version = EpubVersion::Epub2;
    b.coverColor = QColor(150, 95, 45);
    b.paragraphsPerPage = 2;

    // The third and fourth values are empty: no part and no front matter. Figure 1.1 has after 0,
    // the first paragraph of section 1.1. Section 1.2 has two paragraphs and no figure. With the
    // opening paragraph the chapter comes to five (1 + 2 + 2), an odd number against two per page.
    Chapter c1 { QStringLiteral("ch01"), QStringLiteral("Chapter 1: Rivers and Coasts"), {}, {},
        { QStringLiteral("The first long-distance trade followed water. Boats carried more than pack "
                         "animals and needed no roads.") },
        {},
        { { QStringLiteral("s1-1"), QStringLiteral("1.1 River Valleys"),
              { QStringLiteral("Settlements along great rivers exchanged grain, timber and stone. The river "
                               "itself set the direction of travel."),
                  QStringLiteral(
                      "Seasonal floods decided when boats could sail and when goods had to wait.") },
              { fig(QStringLiteral("fig-1-1"), QStringLiteral("Figure 1.1 A river barge"),
                  QStringLiteral("Flat hulls let barges carry heavy loads in shallow water."),
                  QStringLiteral("Sketch of a flat-bottomed boat with a square sail"), QColor(70, 110, 160),
                  0) } },
            { QStringLiteral("s1-2"), QStringLiteral("1.2 Coastal Sailing"),
                { QStringLiteral(
                      "Sailors kept land in sight and moved from harbour to harbour, trading a little "
                      "at each stop."),
                    QStringLiteral(
                        "Goods often changed hands many times before they reached the buyer who used "
                        "them.") },
                {} } } };
    // The sections differ in length: 2.1 has two paragraphs and a figure with after 1, the one
    // about waystation keepers, while 2.2 has one paragraph and an empty figure list. If the
    // second paragraph of 2.1 were removed, the figure's value would have to drop to 0 to stay in
    // range.
    Chapter c2 { QStringLiteral("ch02"), QStringLiteral("Chapter 2: Overland Caravans"), {}, {},
        { QStringLiteral("Where water could not reach, caravans of animals linked distant markets across "
                         "deserts and mountains.") },
        {},
        { { QStringLiteral("s2-1"), QStringLiteral("2.1 Oases and Waystations"),
              { QStringLiteral(
                    "Caravans moved between reliable sources of water. Towns grew where travellers "
                    "rested and traded."),
                  QStringLiteral("Waystation keepers earned a living from fees, food and stabling.") },
              { fig(QStringLiteral("fig-2-1"), QStringLiteral("Figure 2.1 A caravan route"),
                  QStringLiteral("Stops were rarely more than a few days' travel apart."),
                  QStringLiteral("Map with a dotted line joining several oases"), QColor(190, 150, 80),
                  1) } },
            { QStringLiteral("s2-2"), QStringLiteral("2.2 Light Goods, High Value"),
                { QStringLiteral(
                    "Because animals could carry little, caravans favoured goods that were light "
                    "and precious: spices, dyes, silk and fine metalwork.") },
                {} } } };
    // A chapter with one section. The doubled braces are still needed, because the outer pair is
    // the list of sections and the inner pair is the section itself. Its figure has after 0, the
    // paragraph about stamped metal pieces, and so comes ahead of the one about the ruler's mark.
    Chapter c3 { QStringLiteral("ch03"), QStringLiteral("Chapter 3: Money and Trust"), {}, {},
        { QStringLiteral("Long routes needed ways to trade with strangers. Coins, seals and written "
                         "agreements made this possible.") },
        {},
        { { QStringLiteral("s3-1"), QStringLiteral("3.1 Early Coins"),
            { QStringLiteral("Stamped metal pieces of known weight saved traders from weighing silver at "
                             "every sale."),
                QStringLiteral("A ruler's mark on a coin promised its weight and purity.") },
            { fig(QStringLiteral("fig-3-1"), QStringLiteral("Figure 3.1 A stamped coin"),
                QStringLiteral("Both faces carried marks that identified the issuing city."),
                QStringLiteral("Front and back of a worn coin"), QColor(170, 160, 60), 0) } } } };
    b.chapters = { c1, c2, c3 };
    return b;
}

// Brings in what the other books lack: a figure that belongs to a chapter itself, three authors, a
// shorter form of date and a different number of paragraphs per page.
BookSpec earthSystems()
{
    BookSpec b;
    b.title = QStringLiteral("Introduction to Earth Systems");
    // One name has a letter outside ASCII. QStringLiteral turns the text into UTF-16 when
    // compiling, so the compiler has to read this source as UTF-8 or the name would come out
    // garbled.
    b.authors
        = { QStringLiteral("Kwame Adjei"), QStringLiteral("Lucía Ferrand"), QStringLiteral("Ren Takeda") };
    b.isbn = QStringLiteral("9781000000041");
    b.publisher = QStringLiteral("Northgate Academic");
    // A year alone, where the other books give year, month and day. Code that reads the date
    // therefore meets both forms.
    b.date = QStringLiteral("2023");
    b.coverColor = QColor(30, 110, 150);
    // Three here and two in the other books, so the set doesn't rest on a single page length.
    b.paragraphsPerPage = 3;

    // Front matter like the preface of the cell book, but with another value in the fourth slot,
    // so both kinds occur in the set. One paragraph is all of its content, as the figure and
    // section lists are empty.
    Chapter foreword { QStringLiteral("foreword"), QStringLiteral("Foreword"), {}, QStringLiteral("foreword"),
        { QStringLiteral("The planet works as one connected system. This book follows energy and "
                         "matter as they move between rock, water, air and life.") },
        {}, {} };
    // The only chapter here with a figure in its own list, the sixth value, ahead of the sections.
    // Its after value therefore counts the chapter's own paragraphs: there is one, so 0 is the
    // only index in range. Both sections pass an empty figure list. The id is still fig-1-1,
    // because figures are numbered by chapter wherever they stand.
    Chapter c1 { QStringLiteral("ch01"), QStringLiteral("Chapter 1: The Water Cycle"), {}, {},
        { QStringLiteral("Water moves endlessly between oceans, air, land and living things, changing "
                         "state as it goes.") },
        { fig(QStringLiteral("fig-1-1"), QStringLiteral("Figure 1.1 The water cycle"),
            QStringLiteral("Arrows show evaporation, condensation, precipitation and run-off."),
            QStringLiteral("Diagram of clouds, rain, a river and the sea"), QColor(40, 120, 200), 0) },
        { { QStringLiteral("s1-1"), QStringLiteral("1.1 Evaporation and Condensation"),
              { QStringLiteral(
                    "Sunlight warms the sea surface and water evaporates. Rising air cools, and the "
                    "vapour condenses into cloud droplets."),
                  QStringLiteral("When droplets grow heavy enough, they fall as rain or snow.") },
              {} },
            { QStringLiteral("s1-2"), QStringLiteral("1.2 Groundwater"),
                { QStringLiteral(
                      "Some rain soaks into the ground and fills the spaces between grains of soil and "
                      "rock."),
                    QStringLiteral(
                        "Groundwater can stay underground for thousands of years before it returns to "
                        "the surface.") },
                {} } } };
    // Back to the usual layout, with no figure on the chapter and one in its only section. That
    // figure has after 1, the second and last paragraph, about earthquakes and volcanoes.
    Chapter c2 {
        QStringLiteral("ch02"), QStringLiteral("Chapter 2: Plates and Mountains"), {}, {},
        { QStringLiteral("The outer shell of the Earth is broken into plates that move a few centimetres "
                         "each year.") },
        {},
        { { QStringLiteral("s2-1"), QStringLiteral("2.1 Plate Boundaries"),
            { QStringLiteral("Plates pull apart at ridges, slide past each other at faults and collide "
                             "where mountains rise."),
                QStringLiteral("Most earthquakes and volcanoes lie along these boundaries.") },
            { fig(QStringLiteral("fig-2-1"), QStringLiteral("Figure 2.1 Colliding plates"),
                QStringLiteral("Crust crumples and thickens where two continents meet."),
                QStringLiteral("Cross-section of two plates pushing together"), QColor(130, 90, 60), 1) } } }
    };
    // The same shape as the chapter before, except that its figure has after 0. It is tied to the
    // paragraph on how gases absorb heat and not to the closing one.
    Chapter c3 { QStringLiteral("ch03"), QStringLiteral("Chapter 3: Climate"), {}, {},
        { QStringLiteral("Climate is the long-term pattern of weather. It depends on sunlight, oceans, "
                         "the atmosphere and the shape of the land.") },
        {},
        { { QStringLiteral("s3-1"), QStringLiteral("3.1 The Greenhouse Effect"),
            { QStringLiteral("Some gases in the atmosphere absorb heat radiated by the ground and send part "
                             "of it back down."),
                QStringLiteral("Without this effect the surface would be far colder than it is.") },
            { fig(QStringLiteral("fig-3-1"), QStringLiteral("Figure 3.1 Energy balance"),
                QStringLiteral("Incoming sunlight and outgoing heat in a simple model."),
                QStringLiteral("Diagram of arrows between the sun, the air and the ground"),
                QColor(210, 120, 40), 0) } } } };
    // The foreword comes first and has no number, so the chapter numbered 1 is at index 1 here. In
    // the books without front matter it is at index 0.
    b.chapters = { foreword, c1, c2, c3 };
    return b;
}

} // namespace

// The way into this file: the functions that build the books are in an unnamed namespace and can't
// be called from outside. Each call builds the four books again and returns them by value, so a
// caller can change its list without affecting later calls.
std::vector<BookSpec> demoBooks()
{
    // A new book has to be added here as well, or its function is never reached. The braces copy
    // each BookSpec into the vector, because the elements of an initializer list are const and
    // can't be moved out.
    return { cellBiology(), statistics(), tradeRoutes(), earthSystems() };
}

} // namespace epubgen
