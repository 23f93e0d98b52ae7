#!/usr/bin/env python3
"""Compose a scene's layout from the built pictures, to check that the art lines up.

    preview_scene.py --assets BUILD/assets --out shot.png Bath [--state washing] [--size 1024x768]

Each scene below is its layout as the game builds it: picture, design point
(1024 x 768 canvas, origin bottom left, the point is the picture's centre),
scale rule and z-order, in the order the sprites are added (later draws on top
among equal z-orders). States show later moments of a scene (tools at the
twins, clothes on, frames of an animation) by changing a few sprites.
--all writes every scene and state into a folder.
"""

import argparse
import math
import os
import subprocess
import sys

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_assets import tool, image_size, AssetError  # noqa: E402

# scale rules: "min" = scaleMin, "xy" = scaleX by scaleY, "none"; a number multiplies
# the rule (("min", 0.7) is 0.7 x scaleMin). Position "centre" is the window centre.
S = "min"
XY = "xy"

BACK_NEXT = [("backButton", "BT_Back_2_1-ipad.png", (125, 625), S, 0),
             ("nextButton", "BT_Next_1_1-ipad.png", (855, 625), S, 0)]
BACK_NEXT_HIGH = [("backButton", "BT_Back_2_1-ipad.png", (125, 640), S, 0),
                  ("nextButton", "BT_Next_1_1-ipad.png", (855, 640), S, 0)]

SCENES = {
    "MainMenu": [
        ("backgroundSprite", "BG_Splash_1_1-ipad.jpg", "centre", XY, 0),
        ("titleSprite", "Tittle_1_1-ipad.png", (240, 530), S, 10),
        ("babyThreeSprite", "S_Baby_3_1-ipad.png", (370, 170), S, 0),
        ("babyOneSprite", "S_Baby_1_1-ipad.png", (690, 213), S, 0),
        ("babyTwoSprite", "S_Baby_2_1-ipad.png", (880, 218), S, 0),
        ("candleSprite", "Candal_1_1-ipad.png", (795, 660), S, 0),
        ("playButton", "BT_Play_1_1-ipad.png", (105, 120), S, 1000),
        ("soundButton", "BT_Sound_On_1_1-ipad.png", (971, 618), S, 1000),
        ("promo1", "i1.png", (750, 630), (S, 0.9), 1000),
        ("promo2", "i2.png", (900, 630), (S, 0.9), 1000),
        ("promo3", "i3.png", (750, 140), (S, 0.9), 1000),
        ("promo4", "i4.png", (900, 140), (S, 0.9), 1000),
    ],
    "Bath": [
        ("backgroundSprite", "Pg_3_Background_1_1-ipad.jpg", "centre", XY, 0),
        ("characterSprite", "Pg_3_Charter_1_1-ipad.png", (320, 400), (S, 0.7), 0),
        ("leftBabySprite", "Pg_3_Charter_Boy_2_1-ipad.png", (270, 330), S, 1),
        ("rightBabySprite", "Pg_3_Charter_Boy_4_1-ipad.png", (740, 330), S, 1),
        ("leftScrubOverlay", "Pg_3_Charter_Boy_4_3-ipad.png", (270, 330), S, 3),
        ("rightScrubOverlay", "Pg_3_Charter_Boy_4_3-ipad.png", (740, 330), S, 3),
        ("towelSprite", "Towel_1_1-ipad.png", (960, 560), (S, 0.65), 3),
        ("leftBubblesSprite", "Buble_1_1-ipad.png", (275, 435), S, 3, False),
        ("rightBubblesSprite", "Buble_1_1-ipad.png", (745, 430), S, 3, False),
        ("leftHitBox", "50_50.png", (424, 314), XY, 3, False),
        ("rightHitBox", "50_50.png", (894, 323), XY, 3, False),
    ] + BACK_NEXT + [
        ("tableSprite", "Table_1_1-ipad.png", (504, 275), S, 0),
        ("leftTubFrontSprite", "Bath_Tubs_1_1-ipad.png", (270, 210), XY, 2),
        ("leftTubBackSprite", "Bath_Tubs_1_2-ipad.png", (270, 210), XY, 0),
        ("rightTubFrontSprite", "Bath_Tubs_1_1-ipad.png", (740, 210), XY, 2),
        ("rightTubBackSprite", "Bath_Tubs_1_2-ipad.png", (740, 210), XY, 0),
        ("leftStreamSprite", "Nal_1_2-ipad.png", (368, 269), (XY, 0.8), 0, False),
        ("rightStreamSprite", "Nal_1_2-ipad.png", (843, 269), (XY, 0.8), 0, False),
        ("leftTapSprite", "Nal_1_1-ipad.png", (382, 283), (XY, 0.5), 0),
        ("rightTapSprite", "Nal_1_1-ipad.png", (852, 283), (XY, 0.5), 0),
        ("brushSprite", "Brush_1_1-ipad.png", (502, 314), S, 0),
        ("sprayBottleSprite", "Bottle_2_1-ipad.png", (440, 395), S, 0),
        ("tableBottleSprite", "Bottle_1_1-ipad.png", (505, 403), S, 0),
        ("showerIconSprite", "Icon_Shawer_1_1-ipad.png", (595, 380), S, 0),
        ("leftWaterSprite", "Bath_Tubs_In_Water_1_3-ipad.png", (273, 278), XY, 0, False),
        ("rightWaterSprite", "Bath_Tubs_In_Water_1_3-ipad.png", (732, 278), XY, 0, False),
        ("leftPlugSprite", "Bath_Tub_Lock_1_1-ipad.png", (400, 195), S, 3),
        ("rightPlugSprite", "Bath_Tub_Lock_2_1-ipad.png", (900, 195), S, 3),
        ("showerSprite", "Shawer_1_1-ipad.png", (796, 497), S, 3, False),
        ("arrowSprite", "Arrow_1_1-ipad.png", (889, 405), S, 50),
    ],
    "Dressup": [
        ("backgroundSprite", "Pg_3_Background_1_1-ipad.jpg", "centre", XY, 0),
        ("dustbinSprite", "Pg_4_Dustbin_1_1-ipad.png", (84, 120), S, 0),
        ("centrePictureSprite", "Pg_C_Baby_1_1-ipad.png", (500, 420), (S, 0.9), 0),
        ("girlTableSprite", "Pg_4_Table_1_1-ipad.png", (290, 250), S, 0),
        ("boyTableSprite", "Pg_4_Table_1_2-ipad.png", (730, 250), S, 0),
        ("girlSprite", "Pg_4_Charter_1_1-ipad.png", (290, 460), S, 2),
        ("boySprite", "Pg_4_Charter_2_1-ipad.png", (730, 460), S, 2),
        ("girlOldDiaperSprite", "Diper_Bad_1_1-ipad.png", (290, 400), S, 3),
        ("boyOldDiaperSprite", "Diper_Bad_2_1-ipad.png", (739, 395), S, 3),
        ("girlNewDiaperSprite", "Diper_Bad_1_2-ipad.png", (290, 400), S, 3, False),
        ("boyNewDiaperSprite", "Diper_Bad_2_2-ipad.png", (739, 395), S, 3, False),
    ] + BACK_NEXT + [
        ("girlHairPinSprite", "Hair_Pien_1_1-ipad.png", (287, 623), S, 3, False),
        ("boyCapSprite", "Cap_1_1-ipad.png", (715, 640), S, 3, False),
        ("girlPantsSprite", "Pent_1_2-ipad.png", (296, 350), S, 3, False),
        ("boyPantsSprite", "Pent_2_1-ipad.png", (730, 340), (S, 1.02), 3, False),
        ("girlTopSprite", "Top_1_1-ipad.png", (288, 432), S, 3, False),
        ("boyTShirtSprite", "T-Shirt_1_1-ipad.png", (732, 428), S, 3, False),
        ("girlPantsAltSprite", "Pent_1_1-ipad.png", (290, 335), S, 2, False),
        ("boyShoesSprite", "Shoes_2_1-ipad.png", (730, 302), S, 3, False),
        ("girlShoesSprite", "Shoes_1_1-ipad.png", (291, 307), S, 3, False),
        ("boyShoesAltSprite", "Shoes_2_2-ipad.png", (730, 299), S, 3, False),
        ("iconButton1", "Menu_Icon_1_1-ipad.png", (960, 610), S, 0),
        ("iconButton5", "Menu_Icon_1_5-ipad.png", (960, 490), S, 0),
        ("iconButton4", "Menu_Icon_1_4-ipad.png", (960, 370), S, 0),
        ("iconButton3", "Menu_Icon_1_3-ipad.png", (960, 250), S, 0),
        ("iconButton2", "Menu_Icon_1_2-ipad.png", (960, 130), S, 0),
    ],
    "Eat": [
        ("backgroundSprite", "Pg_5_BG_1_1-ipad.jpg", "centre", XY, 0),
    ] + BACK_NEXT + [
        ("girlSprite", "Pink_Hair_Charter_1_1-ipad.png", (145, 360), S, 2),
        ("girlSpoonMessSprite", "Pink_Hair_Charter_1_3-ipad.png", (145, 360), (S, 0.5), 2, False),
        ("girlMilkMessSprite", "Pink_Hair_Charter_1_4-ipad.png", (145, 360), (S, 0.5), 2, False),
        ("boySprite", "Blue_Hair_Charter_2_1-ipad.png", (855, 370), S, 2),
        ("boySpoonMessSprite", "Blue_Hair_Charter_2_3-ipad.png", (855, 370), S, 2, False),
        ("boyMilkMessSprite", "Blue_Hair_Charter_2_4-ipad.png", (855, 370), S, 2, False),
        ("centrePictureSprite", "Pg_C_Baby_1_1-ipad.png", (500, 400), (S, 0.9), 0),
        ("tableSprite", "Pg_5_Table_5_1-ipad.png", (500, 175), XY, 0),
        ("girlChairSprite", "Pink_Chair_1_1-ipad.png", (150, 255), XY, 0),
        ("boyChairSprite", "Blue_Chair_1_1-ipad.png", (850, 250), XY, 0),
        ("girlChairFrontSprite", "Pink_Chair_2_1-ipad.png", (150, 255), XY, 3),
        ("boyChairFrontSprite", "Blue_Chair_2_1-ipad.png", (850, 250), XY, 3),
        ("girlNapkinSprite", "Napkin_1_2-ipad.png", (172, 290), S, 3),
        ("boyNapkinSprite", "Napkin_2_2-ipad.png", (825, 305), S, 3),
        ("napkinBoxSprite", "Box_1_1-ipad.png", (520, 355), S, 3),
        ("paperNapkinSprite", "Paper_Napkin_1_1-ipad.png", (520, 355), S, 3, False),
        ("girlBottleSprite", "Milk_Bottle_1_1-ipad.png", (370, 350), S, 3),
        ("boyBottleSprite", "Milk_Bottle_1_2-ipad.png", (650, 350), S, 3),
        ("girlBowlSprite", "Eating_Bowl_1_1-ipad.png", (380, 290), S, 4),
        ("boyBowlSprite", "Eating_Bowl_2_1-ipad.png", (590, 280), S, 4),
        ("girlSpoonSprite", "Spoon_1_2-ipad.png", (345, 320), S, 5),
        ("boySpoonSprite", "Spoon_2_1-ipad.png", (621, 310), S, 5),
        ("girlMouthTarget", "50_50.png", (135, 396), S, 3, False),
        ("boyMouthTarget", "50_50.png", (864, 416), S, 3, False),
    ],
    "Play": [
        ("backgroundSprite", "Pg_6_BG_1_1-ipad.jpg", "centre", XY, 0),
        ("girlSprite", "Toys_Baby_Animation_5_1-ipad.png", (250, 275), S, 4),
        ("girlBallSprite", "Toys_Baby_Animation_5_1-ipad.png", (320, 320), S, 4, False),
        ("boySprite", "P_Toys_Boy_Animation_3_12-ipad.png", (700, 275), S, 4),
    ] + BACK_NEXT_HIGH + [
        ("toy1", "Toys_1_1-ipad.png", (505, 95), S, 3),
        ("toy4", "Toys_1_4-ipad.png", (350, 55), S, 3),
        ("toy5", "Toys_1_5-ipad.png", (140, 70), S, 3),
        ("toy10", "Toys_1_10-ipad.png", (115, 280), S, 3),
        ("toy3", "Toys_1_3-ipad.png", (105, 170), S, 3),
        ("toy6", "Toys_1_6-ipad.png", (698, 84), S, 3),
        ("toy7", "Toys_1_7-ipad.png", (503, 298), S, 3),
        ("toy9", "Toys_1_9-ipad.png", (850, 65), S, 3),
        ("toy8", "Toys_1_8-ipad.png", (935, 195), S, 3),
        ("toy2", "Toys_1_2-ipad.png", (838, 257), (S, 0.85), 3),
    ],
    "Sleep": [
        ("backgroundSprite", "Pg_7_BG_1_1-ipad.jpg", "centre", XY, 0),
        ("bookSprite", "Reading_Book_1_1-ipad7.png", (850, 290), XY, 10),
        ("girlSprite", "Sleeaping_Girls_1_1-ipad.png", (250, 330), S, 10),
        ("boySprite", "Sleeping_Boy_1_1-ipad.png", (590, 330), S, 10),
        ("leftHitBox", "50_50.png", (91, 220), (S, 1.5), 3, False),
        ("rightHitBox", "50_50.png", (440, 220), (S, 1.5), 3, False),
        ("arrowSprite", "Arrow_1_1-ipad.png", (91, 290), S, 50),
    ] + BACK_NEXT_HIGH + [
        ("leftBedSprite", "Bed_1_1-ipad.png", (235, 215), XY, 0),
        ("rightBedSprite", "Bed_2_1-ipad.png", (580, 215), XY, 0),
        ("candleSprite", "Candal_1_1-ipad.png", (675, 615), S, 0),
    ],
    "Lose": [
        ("backgroundSprite", "Pg_8_BG_1_1-ipad.jpg", "centre", XY, 0),
        ("sleepingGirlSprite", "Sleeaping_Girls_1_1-ipad.png", (325, 330), S, 10),
        ("sleepingBoySprite", "Sleeping_Boy_1_1-ipad.png", (700, 330), S, 10),
        ("leftBedSprite", "Bed_1_1-ipad.png", (280, 190), S, 0),
        ("rightBedSprite", "Bed_2_1-ipad.png", (640, 190), S, 0),
        ("backButton", "BT_Back_2_1-ipad.png", (125, 640), S, 0),
        ("cameraButton", "L_BT_Camera-ipad.png", (945, 70), S, 0),
        ("homeButton", "L_BT_Home-ipad.png", (945, 200), S, 0),
    ],
    "Certificate": [
        ("backgroundSprite", "Pg_8_BG_1_1-ipad.jpg", "centre", "none", 0, True, {"opacity": 180}),
        ("frameSprite", "F_2_BG_Last_Screen-ipad.png", (512, 384), ("xy", 1.0, 1.1), 0),
        ("photoSprite", "photo-missing.png", (512, 384), ("xy", 0.91, 0.84), 0),
        ("facebookButton", "L_BT_FB-ipad.png", (55, 60), S, 10),
        ("saveButton", "L_BT_Camera-ipad.png", (230, 60), S, 10),
        ("emailButton", "L_BT_Email-ipad.png", (410, 60), S, 10),
        ("homeButton", "L_BT_Home-ipad.png", (590, 60), S, 10),
        ("moreGamesButton", "L_BT_Free_Game-ipad.png", (770, 60), S, 10),
        ("twitterButton", "L_BT_Twitter-ipad.png", (950, 60), S, 10),
    ],
}

# Later moments: (scene, {field: changes}); changes may set picture, at, visible, rotation, z.
STATES = {
    "bath-filled": ("Bath", {"leftWaterSprite": {"visible": True, "z": 1}, "rightWaterSprite": {"visible": True, "z": 1},
                             "leftStreamSprite": {"visible": True}, "rightStreamSprite": {"visible": True},
                             "leftHitBox": {"visible": True}, "rightHitBox": {"visible": True}}),
    "bath-shower": ("Bath", {"leftWaterSprite": {"visible": True, "z": 1}, "rightWaterSprite": {"visible": True, "z": 1},
                             "showerIconSprite": {"visible": False},
                             "showerSprite": {"visible": True, "at": (275, 400)},
                             "leftHitBox": {"visible": True, "at": (275, 445)},
                             "rightHitBox": {"visible": True, "at": (748, 445)},
                             "arrowSprite": {"at": (748, 525)}}),
    "bath-soap": ("Bath", {"leftWaterSprite": {"visible": True, "z": 1}, "rightWaterSprite": {"visible": True, "z": 1},
                           "showerIconSprite": {"visible": False}, "brushSprite": {"visible": False},
                           "leftScrubOverlay": {"visible": False}, "rightScrubOverlay": {"visible": False},
                           "leftBubblesSprite": {"visible": True}, "rightBubblesSprite": {"visible": True},
                           "sprayBottleSprite": {"at": (700, 400), "rotation": -45, "z": 10},
                           "arrowSprite": {"visible": False}}),
    "bath-dry": ("Bath", {"showerIconSprite": {"visible": False}, "brushSprite": {"visible": False},
                          "sprayBottleSprite": {"visible": False},
                          "leftScrubOverlay": {"visible": False}, "rightScrubOverlay": {"visible": False},
                          "leftPlugSprite": {"picture": "Bath_Tub_Lock_1_2-ipad.png", "at": (300, 80)},
                          "rightPlugSprite": {"picture": "Bath_Tub_Lock_2_2-ipad.png", "at": (815, 80)},
                          "leftBabySprite": {"picture": "Pg_3_Charter_Boy_3_1-ipad.png"},
                          "towelSprite": {"picture": "Towel_1_6-ipad.png", "at": (330, 300), "z": 10},
                          "arrowSprite": {"at": (863, 565), "rotation": -90}}),
    "dress-all": ("Dressup", {"girlOldDiaperSprite": {"visible": False}, "boyOldDiaperSprite": {"visible": False},
                              "girlHairPinSprite": {"visible": True}, "boyCapSprite": {"visible": True},
                              "girlPantsSprite": {"visible": True}, "boyPantsSprite": {"visible": True},
                              "girlTopSprite": {"visible": True}, "boyTShirtSprite": {"visible": True},
                              "girlPantsAltSprite": {"visible": True}, "boyShoesSprite": {"visible": True},
                              "girlShoesSprite": {"visible": True}, "boyShoesAltSprite": {"visible": True}}),
    "dress-some": ("Dressup", {"girlOldDiaperSprite": {"visible": False}, "boyOldDiaperSprite": {"visible": False},
                               "girlNewDiaperSprite": {"visible": True}, "boyNewDiaperSprite": {"visible": True},
                               "girlTopSprite": {"visible": True}, "boyTShirtSprite": {"visible": True},
                               "girlPantsAltSprite": {"visible": True}, "boyShoesSprite": {"visible": True}}),
    "eat-spoon": ("Eat", {"girlNapkinSprite": {"picture": "Napkin_1_1-ipad.png"},
                          "boyNapkinSprite": {"picture": "Napkin_2_1-ipad.png"},
                          "girlSpoonSprite": {"at": (101, 407)}, "girlSprite": {"picture": "Pink_Hair_Charter_1_2-ipad.png"},
                          "girlSpoonMessSprite": {"visible": True},
                          "boySpoonSprite": {"at": (892, 420)}, "boySpoonMessSprite": {"visible": True},
                          "girlMouthTarget": {"visible": True}, "boyMouthTarget": {"visible": True}}),
    "eat-bottle": ("Eat", {"girlNapkinSprite": {"picture": "Napkin_1_1-ipad.png"},
                           "boyNapkinSprite": {"picture": "Napkin_2_1-ipad.png"},
                           "girlBottleSprite": {"at": (186, 406), "rotation": -90},
                           "boyBottleSprite": {"at": (916, 421), "rotation": -90},
                           "girlMilkMessSprite": {"visible": True}, "boyMilkMessSprite": {"visible": True},
                           "paperNapkinSprite": {"visible": True, "at": (140, 400),
                                                 "picture": "Paper_Napkin_1_4-ipad.png"}}),
    "play-ball": ("Play", {"girlSprite": {"visible": False},
                           "girlBallSprite": {"visible": True, "picture": "Toys_Baby_Animation_2_5-ipad1.png"},
                           "boySprite": {"picture": "P_Toys_Boy_Animation_4_12-ipad.png"}}),
    "sleep-asleep": ("Sleep", {"girlSprite": {"picture": "Sleeaping_Girls_1_4-ipad.png"},
                               "boySprite": {"picture": "Sleeping_Boy_1_4-ipad.png"}, "arrowSprite": {"visible": False},
                               "leftHitBox": {"visible": True}, "rightHitBox": {"visible": True},
                               "bookSprite": {"picture": "Reading_Book_1_2-ipad7.png"}}),
    "lose-asleep": ("Lose", {"sleepingGirlSprite": {"picture": "Sleeaping_Girls_1_4-ipad.png"},
                             "sleepingBoySprite": {"picture": "Sleeping_Boy_1_4-ipad.png"}}),
}


def scale_of(rule, sx, sy):
    smin = min(sx, sy)
    if rule == "none":
        return 1.0, 1.0
    if isinstance(rule, tuple):
        if len(rule) == 3:
            return sx * rule[1], sy * rule[2]
        base, k = rule
    else:
        base, k = rule, 1.0
    if base == "min":
        return smin * k, smin * k
    if base == "xy":
        return sx * k, sy * k
    raise AssetError("unknown scale rule %r" % (rule,))


def compose(scene, assets, out, size, changes=None, show_hidden=False):
    if scene not in SCENES:
        raise AssetError("no scene %r; scenes: %s" % (scene, ", ".join(SCENES)))
    W, H = size
    sx, sy = W / 1024.0, H / 768.0
    sprites = []
    for order, row in enumerate(SCENES[scene]):
        field, picture, at, rule, z = row[:5]
        visible = row[5] if len(row) > 5 else True
        extra = dict(row[6]) if len(row) > 6 else {}
        sp = {"field": field, "picture": picture, "at": at, "rule": rule, "z": z, "visible": visible,
              "rotation": 0, "order": order}
        sp.update(extra)
        sp.update((changes or {}).get(field, {}))
        sprites.append(sp)
    if scene == "MainMenu" and (W, H) in ((568, 320), (1136, 640), (320, 568), (640, 1136)):
        hd = {"playButton": (120, 140), "soundButton": (971, 718), "babyThreeSprite": (435, 170),
              "babyOneSprite": (720, 213), "babyTwoSprite": (920, 218)}
        for sp in sprites:
            if sp["field"] == "backgroundSprite":
                sp["picture"], sp["rule"] = "i_BG_Splash_1_1-hd.jpg", "none"
            if sp["field"] in hd:
                sp["at"] = hd[sp["field"]]
    sprites.sort(key=lambda s: (s["z"], s["order"]))
    cmd = [tool("convert"), "-size", "%dx%d" % (W, H), "xc:#000000"]
    for sp in sprites:
        if not sp["visible"] and not show_hidden:
            continue
        p = os.path.join(assets, sp["picture"])
        if not os.path.isfile(p):
            raise AssetError("%s: %s is not built in %s" % (sp["field"], sp["picture"], assets))
        pw, ph = image_size(p)
        kx, ky = scale_of(sp["rule"], sx, sy)
        w, h = max(1, int(round(pw * kx))), max(1, int(round(ph * ky)))
        if sp["at"] == "centre":
            cx, cy = W / 2.0, H / 2.0
        else:
            cx, cy = sp["at"][0] * sx, H - sp["at"][1] * sy
        part = ["(", p, "-resize", "%dx%d!" % (w, h)]
        if sp["rotation"]:
            # the engine turns clockwise on screen for positive degrees, as ImageMagick does
            part += ["-background", "none", "-rotate", str(sp["rotation"])]
            rad = math.radians(sp["rotation"])
            c, s = abs(math.cos(rad)), abs(math.sin(rad))
            w, h = int(round(w * c + h * s)), int(round(w * s + h * c))
        if "opacity" in sp:
            part += ["-alpha", "set", "-channel", "A", "-evaluate", "multiply", "%.3f" % (sp["opacity"] / 255.0),
                     "+channel"]
        if not sp["visible"]:
            part += ["-alpha", "set", "-channel", "A", "-evaluate", "multiply", "0.5", "+channel"]
        part += [")", "-geometry", "%+d%+d" % (int(round(cx - w / 2.0)), int(round(cy - h / 2.0))), "-composite"]
        cmd += part
    cmd += [out]
    res = subprocess.run(cmd, stderr=subprocess.PIPE)
    if res.returncode != 0:
        raise AssetError("convert failed for %s: %s" % (scene, res.stderr.decode(errors="replace")[-300:]))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("scene", nargs="?", help="scene name (%s) or a state (%s)" % (", ".join(SCENES), ", ".join(STATES)))
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True, help="PNG file, or a folder with --all")
    ap.add_argument("--size", default="1024x768")
    ap.add_argument("--show-hidden", action="store_true", help="draw hidden sprites half transparent")
    ap.add_argument("--all", action="store_true", help="every scene and state at 1024x768 and 568x320")
    a = ap.parse_args(argv)
    try:
        w, h = (int(v) for v in a.size.lower().split("x"))
    except ValueError:
        print("preview: error: --size must look like 1024x768, got %r" % a.size, file=sys.stderr)
        return 2
    try:
        if a.all:
            os.makedirs(a.out, exist_ok=True)
            for name in list(SCENES) + list(STATES):
                scene, changes = (name, None) if name in SCENES else STATES[name]
                for size in ((1024, 768), (568, 320)):
                    out = os.path.join(a.out, "%s-%dx%d.png" % (name, size[0], size[1]))
                    compose(scene, a.assets, out, size, changes, a.show_hidden)
                    print(out)
            return 0
        if not a.scene:
            ap.error("name a scene or use --all")
        scene, changes = (a.scene, None) if a.scene in SCENES else STATES.get(a.scene, (a.scene, None))
        compose(scene, a.assets, a.out, (w, h), changes, a.show_hidden)
    except AssetError as e:
        print("preview: error: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
