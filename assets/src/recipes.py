"""Which drawing makes which picture.

PICTURES maps every picture name of the manifest to a function that fills a Doc
of the manifest's pixel size. Frame runs are generated in loops so that a run
of names always gets a run of real motion.
"""

import twins
import toys
import props
import ui
import backgrounds as bg

G, B = twins.GIRL, twins.BOY
PICTURES = {}


def pic(name):
    def deco(fn):
        PICTURES[name] = fn
        return fn
    return deco


def add(name, fn):
    PICTURES[name] = fn


def fit(fn, s=1.0, sy=None, dx=0, dy=0, anchor=None):
    """fn's drawing moved by (dx, dy) and scaled by s (sy vertically) about anchor (default
    the picture centre), for drawings that ran past their picture's edges. Pictures laid
    over the twins keep their anchor on the body, so they only shrink towards it."""
    def draw(doc):
        fn(doc)
        ax, ay = anchor or (doc.w / 2.0, doc.h / 2.0)
        t = "translate(%s %s) scale(%s %s) translate(%s %s)" % (
            ax + dx, ay + dy, s, s if sy is None else sy, -ax, -ay)
        doc.body = ['<g transform="%s">' % t] + doc.body + ["</g>"]
    return draw


# Pictures whose content is meant to run into some edges of the picture ("t", "b", "l",
# "r"): the asset check allows opaque pixels there and nowhere else.
BLEED = {
    "ipadLast.png": "tblr",                 # the photo area fills its picture
    "photo-missing.png": "tblr",
    "Nal_1_2-ipad.png": "tb",               # the stream runs from the spout into the water
    "Bath_Tub_Lock_1_1-ipad.png": "t",      # the plug's chain hangs from the tub's rim
    "Bath_Tub_Lock_2_1-ipad.png": "t",
    "Table_1_1-ipad.png": "b",              # furniture stands on its picture's bottom edge
    "Pg_4_Table_1_1-ipad.png": "b",
    "Pg_4_Table_1_2-ipad.png": "b",
    "Pink_Chair_1_1-ipad.png": "b",
    "Pink_Chair_2_1-ipad.png": "b",
    "Blue_Chair_1_1-ipad.png": "b",
    "Blue_Chair_2_1-ipad.png": "b",
    "Reading_Book_1_1-ipad7.png": "b",      # the nightstand under the book
    "Reading_Book_1_2-ipad7.png": "b",
}


# main menu; the sound button and the promo buttons are drawn a little inside their
# pictures, which overlap on the shelf at 1024 x 768
add("BG_Splash_1_1-ipad.jpg", bg.splash)
add("BG_Splash_1_1-wide.jpg", bg.wide(bg.splash))
add("i_BG_Splash_1_1-hd.jpg", bg.splash)
add("Tittle_1_1-ipad.png", ui.title)
add("BT_Play_1_1-ipad.png", fit(ui.play_button, 0.96))
add("BT_Sound_On_1_1-ipad.png", fit(lambda d: ui.sound_button(d, True), 0.8))
add("BT_Sound_Off_1_2-ipad.png", fit(lambda d: ui.sound_button(d, False), 0.8))
for k in range(1, 5):
    add("i%d.png" % k, fit(lambda d, k=k: ui.promo(d, k), 0.9))
add("S_Baby_1_1-ipad.png", lambda d: twins.menu_baby(d, G))
add("S_Baby_2_1-ipad.png", lambda d: twins.menu_baby(d, B))
add("S_Baby_3_1-ipad.png", props.pram)
for k in range(1, 7):
    add("Candal_1_%d-ipad.png" % k, lambda d, k=k: props.candle(d, k))

# shared buttons and helpers
add("BT_Back_2_1-ipad.png", ui.back_button)
add("BT_Next_1_1-ipad.png", ui.next_button)
add("50_50.png", ui.hit_box)
add("Arrow_1_1-ipad.png", fit(lambda d: ui.hint_arrow(d, 1), 0.86))
add("Arrow_1_2-ipad.png", fit(lambda d: ui.hint_arrow(d, 2), 0.86))

# bath
add("Pg_3_Background_1_1-ipad.jpg", bg.bathroom)
add("Pg_3_Background_1_1-wide.jpg", bg.wide(bg.bathroom))
add("Pg_3_Charter_1_1-ipad.png", props.bath_shelf)
add("Pg_3_Charter_Boy_2_1-ipad.png", lambda d: twins.bath_twin(d, G, 0))
add("Pg_3_Charter_Boy_3_1-ipad.png", lambda d: twins.bath_twin(d, G, 1))
add("Pg_3_Charter_Boy_4_1-ipad.png", lambda d: twins.bath_twin(d, B, 0))
add("Pg_3_Charter_Boy_4_2-ipad.png", lambda d: twins.bath_twin(d, B, 1))
add("Pg_3_Charter_Boy_4_3-ipad.png", twins.bath_dirt)
for k in (1, 4, 5, 6, 7, 8, 9, 10):
    add("Towel_1_%d-ipad.png" % k, fit(lambda d, k=k: props.towel(d, k), dx=0 if k == 1 else 4))
for k in range(1, 5):
    add("Buble_1_%d-ipad.png" % k, fit(lambda d, k=k: twins.bubbles(d, k - 1), 0.86, anchor=(120, 140)))
add("Table_1_1-ipad.png", props.bath_table)
add("Bath_Tubs_1_1-ipad.png", props.tub_front)
add("Bath_Tubs_1_2-ipad.png", props.tub_back)
add("Bath_Tubs_In_Water_1_3-ipad.png", props.tub_water)
add("Nal_1_1-ipad.png", fit(props.tap, dx=-4, dy=10))
add("Nal_1_2-ipad.png", props.stream)
add("Brush_1_1-ipad.png", fit(props.brush, 0.94))
add("Bottle_2_1-ipad.png", props.spray_bottle)
add("Bottle_1_1-ipad.png", props.lotion_bottle)
add("Icon_Shawer_1_1-ipad.png", props.shower_icon)
add("Bath_Tub_Lock_1_1-ipad.png", lambda d: props.plug(d, 1, False))
add("Bath_Tub_Lock_1_2-ipad.png", lambda d: props.plug(d, 1, True))
add("Bath_Tub_Lock_2_1-ipad.png", lambda d: props.plug(d, 2, False))
add("Bath_Tub_Lock_2_2-ipad.png", lambda d: props.plug(d, 2, True))
add("Shawer_1_1-ipad.png", props.shower)
add("particle_droplet.png", ui.droplet_texture)

# dress-up: twins at (290,460) and (730,460); each item is drawn for its own design point
GD, BD = twins.DRESS_GIRL, twins.DRESS_BOY
add("Pg_4_Dustbin_1_1-ipad.png", fit(props.dustbin, 0.95))
add("Pg_C_Baby_1_1-ipad.png", props.twin_portrait)
add("Pg_4_Table_1_1-ipad.png", lambda d: props.changing_table(d, G))
add("Pg_4_Table_1_2-ipad.png", lambda d: props.changing_table(d, B))
add("Pg_4_Charter_1_1-ipad.png", lambda d: twins.dress_twin(d, G, 0))
add("Pg_4_Charter_1_2-ipad.png", lambda d: twins.dress_twin(d, G, 1))
add("Pg_4_Charter_2_1-ipad.png", lambda d: twins.dress_twin(d, B, 0))
add("Pg_4_Charter_2_2-ipad.png", lambda d: twins.dress_twin(d, B, 1))
add("Diper_Bad_1_1-ipad.png", fit(lambda d: twins.diaper(d, G, False, (290, 400), GD), 0.9, anchor=(75, 110)))
add("Diper_Bad_1_2-ipad.png", fit(lambda d: twins.diaper(d, G, True, (290, 400), GD), 0.9, anchor=(75, 110)))
add("Diper_Bad_2_1-ipad.png", fit(lambda d: twins.diaper(d, B, False, (739, 395), BD), 0.9, anchor=(75, 110)))
add("Diper_Bad_2_2-ipad.png", fit(lambda d: twins.diaper(d, B, True, (739, 395), BD), 0.9, anchor=(75, 110)))
add("Hair_Pien_1_1-ipad.png", fit(lambda d: twins.hairpin(d, (287, 623), GD), dx=-4))
add("Cap_1_1-ipad.png", lambda d: twins.cap(d, (715, 640), BD))
add("Pent_1_2-ipad.png", fit(lambda d: twins.shorts(d, G, (296, 350), GD), dx=4))
add("Pent_2_1-ipad.png", lambda d: twins.shorts(d, B, (730, 340), BD, 1 / 1.02))
add("Top_1_1-ipad.png", fit(lambda d: twins.top_shirt(d, G, (288, 432), GD), 1.0, sy=0.96, anchor=(95, 0)))
add("T-Shirt_1_1-ipad.png", lambda d: twins.top_shirt(d, B, (732, 428), BD))
add("Pent_1_1-ipad.png", lambda d: twins.tights(d, (290, 335), GD))
add("Shoes_2_1-ipad.png", fit(lambda d: twins.socks(d, (730, 302), BD), 1.0, sy=0.86, anchor=(65, 70)))
add("Shoes_1_1-ipad.png", lambda d: twins.shoes(d, G, (291, 307), GD))
add("Shoes_2_2-ipad.png", lambda d: twins.shoes(d, B, (730, 299), BD))
for k in range(1, 6):
    add("Menu_Icon_1_%d-ipad.png" % k, lambda d, k=k: props.menu_icon(d, k))
add("particle_star.png", ui.star_texture)

# feeding: girl (145,360), boy (855,370)
add("Pg_5_BG_1_1-ipad.jpg", bg.kitchen)
add("Pg_5_BG_1_1-wide.jpg", bg.wide(bg.kitchen))
add("Pink_Hair_Charter_1_1-ipad.png", lambda d: twins.eat_twin(d, G, 0))
add("Pink_Hair_Charter_1_2-ipad.png", lambda d: twins.eat_twin(d, G, 1))
add("Pink_Hair_Charter_1_3-ipad.png", lambda d: twins.eat_mess(d, G, False, 2.0))   # shown at half scale
add("Pink_Hair_Charter_1_4-ipad.png", lambda d: twins.eat_mess(d, G, True, 2.0))
add("Blue_Hair_Charter_2_1-ipad.png", lambda d: twins.eat_twin(d, B, 0))
add("Blue_Hair_Charter_2_2-ipad.png", lambda d: twins.eat_twin(d, B, 1))
add("Blue_Hair_Charter_2_3-ipad.png", lambda d: twins.eat_mess(d, B, False))
add("Blue_Hair_Charter_2_4-ipad.png", lambda d: twins.eat_mess(d, B, True))
add("Pg_5_Table_5_1-ipad.png", props.kitchen_table)
add("Pink_Chair_1_1-ipad.png", lambda d: props.high_chair(d, G, False, 190))
add("Pink_Chair_2_1-ipad.png", lambda d: props.high_chair(d, G, True, 190))
add("Blue_Chair_1_1-ipad.png", lambda d: props.high_chair(d, B, False, 175))
add("Blue_Chair_2_1-ipad.png", lambda d: props.high_chair(d, B, True, 175))
add("Napkin_1_1-ipad.png", lambda d: twins.bib(d, G, True, (172, 290), (145, 360)))
add("Napkin_1_2-ipad.png", lambda d: twins.bib(d, G, False, (172, 290), (145, 360)))
add("Napkin_2_1-ipad.png", lambda d: twins.bib(d, B, True, (825, 305), (855, 370)))
add("Napkin_2_2-ipad.png", lambda d: twins.bib(d, B, False, (825, 305), (855, 370)))
add("Box_1_1-ipad.png", props.napkin_box)
for k in range(1, 8):
    add("Paper_Napkin_1_%d-ipad.png" % k, fit(lambda d, k=k: props.paper_napkin(d, k), 0.9))
add("Milk_Bottle_1_1-ipad.png", lambda d: props.milk_bottle(d, G))
add("Milk_Bottle_1_2-ipad.png", lambda d: props.milk_bottle(d, B))
add("Eating_Bowl_1_1-ipad.png", lambda d: props.food_bowl(d, G))
add("Eating_Bowl_2_1-ipad.png", lambda d: props.food_bowl(d, B))
add("Spoon_1_1-ipad.png", lambda d: props.spoon(d, G, False))
add("Spoon_1_2-ipad.png", lambda d: props.spoon(d, G, True))
add("Spoon_2_1-ipad.png", lambda d: props.spoon(d, B, True))
add("Spoon_2_2-ipad.png", lambda d: props.spoon(d, B, False))

# toy play; the toys that ran past their pictures' edges are pulled back in
TOY_FIT = {2: dict(dy=-8), 4: dict(dx=-4), 5: dict(dy=-7), 7: dict(s=0.74), 8: dict(dx=-9), 10: dict(dy=-4)}
add("Pg_6_BG_1_1-ipad.jpg", bg.playroom)
add("Pg_6_BG_1_1-wide.jpg", bg.wide(bg.playroom))
for k in range(1, 11):
    add("Toys_1_%d-ipad.png" % k, fit(lambda d, k=k: toys.toy_picture(d, k), **TOY_FIT.get(k, {})))

# the girl's reactions: (run, frames, animation); the ball run is shown on the second girl sprite
GIRL_RUNS = [(1, 16, "ladybug"), (2, 10, "ball_girl"), (3, 6, "doll"), (4, 3, "rattle"), (5, 11, "book_girl")]
BOY_RUNS = [(1, 14, "book_boy"), (2, 9, "ball_boy"), (3, 12, "car"), (4, 20, "jack"), (5, 12, "snake")]
for run, n, anim in GIRL_RUNS:
    suffix = "-ipad1.png" if run == 2 else "-ipad.png"
    for i in range(1, n + 1):
        add("Toys_Baby_Animation_%d_%d%s" % (run, i, suffix),
            lambda d, anim=anim, i=i, n=n: twins.play_frame(d, G, anim, i - 1, n))
for run, n, anim in BOY_RUNS:
    for i in range(1, n + 1):
        add("P_Toys_Boy_Animation_%d_%d-ipad.png" % (run, i),
            lambda d, anim=anim, i=i, n=n: twins.play_frame(d, B, anim if not (anim == "car" and i == n) else "rest",
                                                            i - 1, n))

# bedtime, photo and certificate
add("Pg_7_BG_1_1-ipad.jpg", bg.night_room)
add("Pg_7_BG_1_1-wide.jpg", bg.wide(bg.night_room))
add("Pg_8_BG_1_1-ipad.jpg", lambda d: bg.night_room(d, photo=True))
add("Pg_8_BG_1_1-wide.jpg", bg.wide(bg.night_room, photo=True))
add("Reading_Book_1_1-ipad7.png", lambda d: props.reading_book(d, 0))
add("Reading_Book_1_2-ipad7.png", lambda d: props.reading_book(d, 1))
for k in range(1, 5):
    add("Sleeaping_Girls_1_%d-ipad.png" % k, lambda d, k=k: twins.sleep_frame(d, G, k - 1))
    add("Sleeping_Boy_1_%d-ipad.png" % k, lambda d, k=k: twins.sleep_frame(d, B, k - 1))
add("Bed_1_1-ipad.png", lambda d: props.bed(d, G))
add("Bed_2_1-ipad.png", lambda d: props.bed(d, B))
add("L_BT_Camera-ipad.png", lambda d: ui.share_button(d, "camera"))
add("L_BT_Home-ipad.png", lambda d: ui.share_button(d, "home"))
add("L_BT_FB-ipad.png", lambda d: ui.share_button(d, "friends"))
add("L_BT_Email-ipad.png", lambda d: ui.share_button(d, "email"))
add("L_BT_Free_Game-ipad.png", lambda d: ui.share_button(d, "games"))
add("L_BT_Twitter-ipad.png", lambda d: ui.share_button(d, "bird"))
add("F_2_BG_Last_Screen-ipad.png", ui.certificate_frame)
add("Certificate_Backdrop-ipad.jpg", bg.certificate_backdrop)
add("Certificate_Backdrop-wide.jpg", bg.certificate_backdrop)
add("Certificate_Ribbon-ipad.png", ui.date_ribbon)
add("Date_Digits-ipad.png", ui.date_digits)
add("ipadLast.png", ui.photo_placeholder)
add("photo-missing.png", ui.photo_missing)

# the game's messages (shown over the certificate and the lost photo)
for text in ui.MESSAGES:
    add(ui.message_picture_name(text), lambda d, text=text: ui.message_card(d, text))
