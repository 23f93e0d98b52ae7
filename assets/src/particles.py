"""Particle descriptions in the common particle-designer plist key set.

Sizes, speeds and positions are design points at scale 1; angles in degrees
(90 is up); colours 0..1; blend functions are GL enums (770 SRC_ALPHA,
771 ONE_MINUS_SRC_ALPHA, 1 ONE).
"""

from xml.sax.saxutils import escape

BASE = {
    "maxParticles": 100, "angle": 270.0, "angleVariance": 0.0, "duration": -1.0,
    "blendFuncSource": 770, "blendFuncDestination": 771,
    "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 1.0,
    "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
    "startColorVarianceAlpha": 0.0,
    "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
    "finishColorVarianceAlpha": 0.0,
    "startParticleSize": 16.0, "startParticleSizeVariance": 0.0, "finishParticleSize": 16.0,
    "finishParticleSizeVariance": 0.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0, "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "emitterType": 0, "gravityx": 0.0, "gravityy": 0.0, "speed": 100.0, "speedVariance": 0.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0, "tangentialAcceleration": 0.0,
    "tangentialAccelVariance": 0.0, "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
    "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0, "rotatePerSecond": 0.0,
    "rotatePerSecondVariance": 0.0, "textureFileName": "",
}


def emitter(**kw):
    unknown = set(kw) - set(BASE)
    if unknown:
        raise KeyError("unknown particle keys: %s" % ", ".join(sorted(unknown)))
    d = dict(BASE)
    d.update(kw)
    return d


EMITTERS = {
    # shower spray: the emitter sits just below the held shower's face (props.SHOWER_FACE,
    # which looks down and to the left), so drops leave it in a narrow fan pointing down
    # and a little left and fall under gravity onto the twin below, fading as they land.
    # The colour is in the texture (a blue drop with a highlight); the tint stays white.
    "Shawer.plist": emitter(
        maxParticles=160, angle=246.0, angleVariance=13.0, duration=-1.0, emitterType=0,
        blendFuncSource=770, blendFuncDestination=771,
        startColorRed=1.0, startColorGreen=1.0, startColorBlue=1.0, startColorAlpha=0.95,
        startColorVarianceRed=0.06, startColorVarianceGreen=0.03,
        finishColorRed=1.0, finishColorGreen=1.0, finishColorBlue=1.0, finishColorAlpha=0.3,
        startParticleSize=9.0, startParticleSizeVariance=2.0, finishParticleSize=12.0, finishParticleSizeVariance=3.0,
        sourcePositionVariancex=8.0, sourcePositionVariancey=3.0,
        rotationStart=24.0, rotationStartVariance=8.0, rotationEnd=14.0, rotationEndVariance=8.0,
        gravityx=0.0, gravityy=-520.0, speed=120.0, speedVariance=30.0,
        particleLifespan=0.55, particleLifespanVariance=0.1,
        textureFileName="particle_droplet.png"),
    # star burst over the dustbin: about a second of golden stars flying out and fading
    "Star.plist": emitter(
        maxParticles=160, angle=90.0, angleVariance=180.0, duration=0.25,
        blendFuncSource=770, blendFuncDestination=771,
        startColorRed=1.0, startColorGreen=0.86, startColorBlue=0.30, startColorAlpha=1.0,
        startColorVarianceGreen=0.1, startColorVarianceBlue=0.2,
        finishColorRed=1.0, finishColorGreen=0.70, finishColorBlue=0.85, finishColorAlpha=0.0,
        startParticleSize=30.0, startParticleSizeVariance=12.0, finishParticleSize=12.0,
        finishParticleSizeVariance=6.0, sourcePositionVariancex=10.0, sourcePositionVariancey=10.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=180.0, rotationEndVariance=180.0,
        gravityy=-120.0, speed=230.0, speedVariance=70.0, radialAcceleration=-120.0,
        tangentialAcceleration=40.0, tangentialAccelVariance=60.0,
        particleLifespan=0.75, particleLifespanVariance=0.2,
        textureFileName="particle_star.png"),
}


def plist(d):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>"]
    for k in sorted(d):
        v = d[k]
        out.append("\t<key>%s</key>" % k)
        if isinstance(v, str):
            out.append("\t<string>%s</string>" % escape(v))
        elif isinstance(v, int):
            out.append("\t<integer>%d</integer>" % v)
        else:
            out.append("\t<real>%s</real>" % repr(float(v)))
    out += ["</dict>", "</plist>", ""]
    return "\n".join(out)
